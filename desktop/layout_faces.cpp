/*
 * Maps the name kLayoutFace to an installed font through Qt's substitution table, using the first
 * of kSansSerifFaces that the font database has. If none is there, it warns and leaves the table
 * alone.
 */
#include "desktop/layout_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <cstdio>

namespace {
// The database names a face that more than one foundry makes "Face [foundry]".
bool SameFamily(const QString& family, const QString& face)
{
    // The " [" keeps a longer name such as "Face Mono" from matching "Face".
    return family.compare(face, Qt::CaseInsensitive) == 0
        || family.startsWith(face + QStringLiteral(" ["), Qt::CaseInsensitive);
}

}  // namespace

void SubstituteLayoutFaces()
{
    const std::string face = FirstInstalledFace(kSansSerifFaces);
    if (face.empty()) {
        QStringList names;
        for (const char* candidate : kSansSerifFaces)
            names << QString::fromLatin1(candidate);
        std::fprintf(stderr,
            "eyediagram: no font for the axis labels: none of %s is installed "
            "(fonts-liberation2 has the first); they may not fit or show\n",
            qPrintable(names.join(QStringLiteral(", "))));
        return;
    }
    // insertSubstitution appends to the name's list, so an earlier substitute would otherwise stay
    // ahead of this one.
    QFont::removeSubstitutions(QString::fromLatin1(kLayoutFace));
    QFont::insertSubstitution(QString::fromLatin1(kLayoutFace), QString::fromStdString(face));
}

std::string FirstInstalledFace(std::span<const char* const> faces)
{
    const QStringList families = QFontDatabase::families();
    // The caller's order decides, not the database's.
    for (const char* face : faces)
        for (const QString& family : families)
            if (SameFamily(family, QString::fromLatin1(face)))
                return face;
    return {};
}
