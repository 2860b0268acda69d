// Every caption of the main window and the options window fits its control
// at the windows' first size, measured with the font the control shows it in.
#include "frmMain.h"
#include "reportview.h"
#include "frmOptions.h"

#include "window.h"

#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// One caption that does not fit, for the failure message.
QString tooWide(const QString& caption, int needed, int room)
{
    return QStringLiteral("\"%1\" needs %2 px, has %3").arg(caption).arg(needed).arg(room);
}

// The width a button asks for its caption, the style's margins and frame
// included (the caption left out of the option: the style's smallest
// button width is not about the caption).
void checkButton(const QPushButton* b, QStringList& misfits)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    if (b->isDefault())
        opt.features |= QStyleOptionButton::DefaultButton;
    if (b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    const int needed = b->style()->sizeFromContents(QStyle::CT_PushButton, &opt, text, b).width();
    if (needed > b->width())
        misfits.append(tooWide(b->text(), needed, b->width()));
}

// A label's text in its contents rect less its margin; a label that wraps
// must hold all its lines.
void checkLabel(const QLabel* l, QStringList& misfits)
{
    const QRect room = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = l->fontMetrics().boundingRect(room, flags, l->text());
    if (needed.width() > room.width())
        misfits.append(tooWide(l->text(), needed.width(), room.width()));
    else if (l->wordWrap() && needed.height() > room.height())
        misfits.append(QStringLiteral("\"%1\" needs %2 px high, has %3")
                           .arg(l->text()).arg(needed.height()).arg(room.height()));
}

void checkGroupBox(const QGroupBox* g, QStringList& misfits)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const int needed = g->fontMetrics().horizontalAdvance(g->title());
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const int room = g->width() - label.left();
    if (needed > room)
        misfits.append(tooWide(g->title(), needed, room));
}

// Each entry in the field the closed list shows it in, less the pixel the
// style keeps free on each side of it.
void checkComboBox(const QComboBox* c, QStringList& misfits)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 2;
    for (int i = 0; i < c->count(); ++i) {
        const int needed = c->fontMetrics().horizontalAdvance(c->itemText(i));
        if (needed > room)
            misfits.append(tooWide(c->itemText(i), needed, room));
    }
}

// A column heading in the part of its column that is in view without
// scrolling.
void checkHeader(const QHeaderView* h, QStringList& misfits)
{
    for (int i = 0; i < h->count(); ++i) {
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.section = i;
        opt.text = h->model()->headerData(i, h->orientation()).toString();
        const int needed = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
        const int left = h->sectionViewportPosition(i);
        const int room = std::min(left + h->sectionSize(i), h->viewport()->width()) - std::max(left, 0);
        if (needed > room)
            misfits.append(tooWide(opt.text, needed, room));
    }
}

QStringList misfitCaptions(const QWidget* window)
{
    QStringList misfits;
    for (const QPushButton* b : window->findChildren<QPushButton*>())
        checkButton(b, misfits);
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->text().isEmpty())
            checkLabel(l, misfits);
    }
    for (const QGroupBox* g : window->findChildren<QGroupBox*>())
        checkGroupBox(g, misfits);
    for (const QComboBox* c : window->findChildren<QComboBox*>())
        checkComboBox(c, misfits);
    for (const QHeaderView* h : window->findChildren<QHeaderView*>()) {
        if (h->isVisibleTo(window))   // a table's hidden row numbers show nothing
            checkHeader(h, misfits);
    }
    return misfits;
}

// A character file long enough for the report to scroll.
QByteArray longCharacterFile()
{
    QByteArray text = "[FLAGS]\r\nEnvenenado=0\r\nParalizado=0\r\n[ATRIBUTOS]\r\n";
    for (int i = 1; i <= 40; ++i)
        text += "AT" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
    return text;
}

// Start-up, then that file in the report, its rows past the bottom: the
// scroll bar takes width from the columns.
bool showLongReport(frmMain& w)
{
    if (!w.Form_Load())
        return false;
    reportPane(w).Reporter("Envenenado.chr");
    return QTest::qWaitForWindowExposed(&w)
        && QTest::qWaitFor([&] { return controls(w).FileReport->verticalScrollBar()->isVisible(); });
}

}  // namespace

class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void classicFaces_data();
    void classicFaces();
    void captionsFit_data();
    void captionsFit();
    void descriptionColumnInView();
};

void TestCaptions::classicFaces_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("family");
    QTest::newRow("main window") << "main" << "Tahoma";
    QTest::newRow("options window") << "options" << "MS Sans Serif";
}

// The faces the layout was drawn for, not a stand-in.
void TestCaptions::classicFaces()
{
    QFETCH(QString, window);
    QFETCH(QString, family);
    Fixture fx;
    fx.standard();
    std::unique_ptr<QWidget> w;
    if (window == "main")
        w = std::make_unique<frmMain>(fx.path());
    else
        w = std::make_unique<frmOptions>(fx.path() + "\\velmora.ini");
    QCOMPARE(QFontInfo(w->font()).family(), family);
}

void TestCaptions::captionsFit_data()
{
    QTest::addColumn<bool>("options");
    QTest::newRow("main window") << false;
    QTest::newRow("options window") << true;
}

void TestCaptions::captionsFit()
{
    QFETCH(bool, options);
    Fixture fx;
    fx.standard({{"Envenenado.chr", longCharacterFile()}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(showLongReport(w));
    QCOMPARE(w.size(), w.minimumSize());
    QWidget* measured = &w;
    std::unique_ptr<frmOptions> o;
    if (options) {
        o = std::make_unique<frmOptions>(w.shared().settingsPath(), &w);
        QVERIFY(o->Form_Load());
        o->show();
        QVERIFY(QTest::qWaitForWindowExposed(o.get()));
        measured = o.get();
    }
    const QStringList misfits = misfitCaptions(measured);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
}

// With a file shown and its rows past the bottom, a row's description is in
// view at the window's first size, without scrolling sideways.
void TestCaptions::descriptionColumnInView()
{
    Fixture fx;
    fx.standard({{"Envenenado.chr", longCharacterFile()}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(showLongReport(w));
    const QModelIndex found = reportRow(controls(w).FileReport, "AT1");
    QVERIFY(found.isValid());
    QCOMPARE(cell(controls(w).FileReport, found.row(), 2), QStringLiteral("Fuerza"));
    const QRect shown = controls(w).FileReport->visualRect(found.siblingAtColumn(2));
    const int left = controls(w).FileReport->horizontalHeader()->sectionViewportPosition(2);
    const int needed = left + controls(w).FileReport->fontMetrics().horizontalAdvance(QStringLiteral("Fuerza"));
    QVERIFY(shown.isValid());
    QVERIFY2(needed <= controls(w).FileReport->viewport()->width(),
             qPrintable(tooWide("Fuerza", needed, controls(w).FileReport->viewport()->width())));
}

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
