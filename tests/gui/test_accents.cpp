// Names with accents above capitals, drawn into the main window's rows and
// labels in the fonts in use: the mark is drawn whole, inside the row.
#include "frmMain.h"
#include "namelists.h"
#include "reportview.h"

#include "window.h"

#include <QLabel>
#include <QPainter>
#include <QtTest>

namespace {

// Where an image differs from its background: the rows drawn with ink.
struct Ink {
    int top = -1;
    int bottom = -1;
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

Ink inkRows(const QImage& image, const QRect& row)
{
    const QRect area = row & image.rect();   // a column may reach past what the list shows
    const QColor background = image.pixelColor(area.right(), area.top() + area.height() / 2);
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 96) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                break;
            }
        }
    return ink;
}

// The ink of a text drawn in that font with room all around it.
Ink freeInk(const QFont& font, const QString& text)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(20, 100), text);
    p.end();
    return inkRows(image, image.rect());
}

// What a control draws of a name: the whole area of its row or label.
using Drawing = std::function<std::pair<QImage, QRect>(frmMain& w, const QString& name)>;

// No cursor nor selection drawn over it.
std::pair<QImage, QRect> listRow(QAbstractItemView* list, int row, int column = 0)
{
    list->clearSelection();
    list->selectionModel()->clearCurrentIndex();
    const QRect rect = list->visualRect(list->model()->index(row, column));
    return {list->viewport()->grab().toImage(), rect};
}

}  // namespace

Q_DECLARE_METATYPE(Drawing)

class TestAccents : public QObject {
    Q_OBJECT
private slots:
    void marksInsideTheRow_data();
    void marksInsideTheRow();
    void rowsOfOneHeight();
};

void TestAccents::marksInsideTheRow_data()
{
    QTest::addColumn<Drawing>("drawing");
    QTest::addColumn<QString>("capital");
    const std::pair<const char*, Drawing> drawings[] = {
        {"lvwFiles", [](frmMain& w, const QString& name) { return listRow(controls(w).lvwFiles, controls(w).lvwFiles->rowOf(name)); }},
        {"ResFiles",
         [](frmMain& w, const QString& name) {
             controls(w).ResFiles->clear();
             controls(w).ResFiles->addItem(name);
             return listRow(controls(w).ResFiles, 0);
         }},
        {"FileReport",
         [](frmMain& w, const QString& name) {
             reportPane(w).Reporter(name);
             return listRow(controls(w).FileReport, 1, 1);   // the value of "Nombre=", the name
         }},
        {"lblFileName",
         [](frmMain& w, const QString& name) {
             controls(w).lblFileName->setText(name);
             return std::pair{controls(w).lblFileName->grab().toImage(), controls(w).lblFileName->rect()};
         }},
    };
    for (const auto& [control, drawing] : drawings)
        for (const char* capital : {"Ñ", "Á", "É", "Í", "Ó", "Ú", "Ü"})
            QTest::newRow(qPrintable(QString::fromUtf8(control) + ' ' + QString::fromUtf8(capital)))
                << drawing << QString::fromUtf8(capital);
}

// The name with the accented capital, beside the same name without the
// mark: the row holds as much more ink above as the font draws, and none
// of it touches the row's top edge, where the row would cut it.
void TestAccents::marksInsideTheRow()
{
    QFETCH(Drawing, drawing);
    QFETCH(QString, capital);
    const QString plain = capital.normalized(QString::NormalizationForm_D).left(1) + QStringLiteral("axan454.chr");
    const QString marked = capital + QStringLiteral("axan454.chr");
    Fixture fx;
    fx.standard({{plain, "[INIT]\r\nNombre=" + plain.toLatin1() + "\r\n"},
                 {marked, "[INIT]\r\nNombre=" + marked.toLatin1() + "\r\n"}});
    MessageCatcher messages;
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.show();

    const auto [plainImage, plainArea] = drawing(w, plain);
    const auto [markedImage, markedArea] = drawing(w, marked);
    const QFont font = w.font();
    const int markHeight = freeInk(font, marked).height() - freeInk(font, plain).height();
    QVERIFY(markHeight > 0);
    const Ink plainInk = inkRows(plainImage, plainArea);
    const Ink markedInk = inkRows(markedImage, markedArea);
    QVERIFY(plainInk.height() > 0);
    QVERIFY2(markedInk.height() - plainInk.height() >= markHeight,
             qPrintable(QStringLiteral("%1 of %2 rows of the mark drawn").arg(markedInk.height() - plainInk.height()).arg(markHeight)));
    QVERIFY2(markedInk.top > markedArea.top(), "the mark touches the top of the row");
    QCOMPARE(messages.messages, QStringList());
}

// A taller row is still one line: every list's rows are of one height.
void TestAccents::rowsOfOneHeight()
{
    Fixture fx;
    fx.standard({{"a.chr", "[INIT]\r\nA=1\r\nB=2\r\n"}, {QString::fromUtf8("Ñ.chr"), "[INIT]\r\n"}});
    frmMain w(fx.path());
    QVERIFY(w.Form_Load());
    w.show();
    reportPane(w).Reporter("a.chr");
    controls(w).ResFiles->addItems({"a.chr", QString::fromUtf8("Ñ.chr")});
    for (QAbstractItemView* list : std::initializer_list<QAbstractItemView*>{controls(w).lvwFiles, controls(w).ResFiles, controls(w).FileReport}) {
        const int first = list->visualRect(list->model()->index(0, 0)).height();
        QCOMPARE(list->visualRect(list->model()->index(1, 0)).height(), first);
        QVERIFY(first < 2 * list->fontMetrics().height());
    }
}

QTEST_MAIN(TestAccents)
#include "test_accents.moc"
