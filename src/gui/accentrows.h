#pragma once
// Rows tall enough for the marks above capitals (Ñ, Á, É, Í, Ó, Ú, Ü) and
// below the baseline: some faces draw them outside their own ascent and
// descent, where a row of the font's height cuts them off and "Ñaxan.chr"
// reads as "Naxan.chr". The text stays centred in the taller row.
#include <QStyledItemDelegate>

class QFontMetrics;

// The height a line of text in that font needs, its marks included.
int accentRowHeight(const QFontMetrics& metrics);

// The delegate of a list whose rows are one line of text.
class AccentRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
