#include "fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// Where Debian's fonts-wine puts them; fontconfig may not look there.
const QString kClassicFontFolder = QStringLiteral("/usr/share/wine/fonts");

struct ClassicFace {
    QString family;
    QStringList files;   // in kClassicFontFolder
};

// Loads the faces the font configuration lacks, once, at the first font a
// window asks for; a face whose files are not there is left to the fallbacks.
void loadMissingClassicFaces()
{
    static const bool loaded = [] {
        const ClassicFace faces[] = {
            {QStringLiteral("Tahoma"), {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")}},
            {QStringLiteral("MS Sans Serif"), {QStringLiteral("ms_sans_serif.ttf")}},
            {QStringLiteral("Small Fonts"), {QStringLiteral("small_fonts.ttf")}},
        };
        const QDir folder(kClassicFontFolder);
        for (const ClassicFace& face : faces) {
            if (QFontDatabase::hasFamily(face.family))
                continue;
            for (const QString& file : face.files) {
                if (folder.exists(file))
                    QFontDatabase::addApplicationFont(folder.filePath(file));
            }
        }
        return true;
    }();
    (void)loaded;
}

// A face made of bitmaps comes in the sizes it carries, and Qt draws the
// nearest. Its point size counts the cell's inner leading, which Windows
// leaves out (a fifth of the cell in these faces): past a quarter over the
// size asked it is a size larger than the layout's, and a stand-in that
// scales serves better (Wine's Small Fonts carries 7 points alone, not 6).
bool drawsSize(const QString& family, qreal pointSize)
{
    if (QFontDatabase::isSmoothlyScalable(family))
        return true;
    QFont face(family);
    face.setPointSizeF(pointSize);
    return QFontInfo(face).pointSizeF() <= pointSize * 1.25;
}

QFont withFallbacks(const QString& family, qreal pointSize)
{
    loadMissingClassicFaces();
    QStringList families{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("Arial"), QStringLiteral("Sans Serif")};
    if (drawsSize(family, pointSize))
        families.prepend(family);
    QFont f;
    f.setFamilies(families);
    f.setPointSizeF(pointSize);
    return f;
}

}  // namespace

QFont tahomaFont(qreal pointSize)
{
    return withFallbacks(QStringLiteral("Tahoma"), pointSize);
}

QFont smallFont(qreal pointSize)
{
    return withFallbacks(QStringLiteral("Small Fonts"), pointSize);
}

QFont msSansSerifFont()
{
    return withFallbacks(QStringLiteral("MS Sans Serif"), 8.25);
}
