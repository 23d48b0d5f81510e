/*
 * Finds the first preferred face that is installed and registers it as Qt's substitute for the
 * layout face.
 */
#include "platform/layout_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {
// The database names a face that more than one foundry makes "Face [foundry]".
bool SameFamily(const QString& family, const QString& face)
{
    // The bracket in the prefix lets "Arimo [x]" match "Arimo" but not "Arimo Condensed".
    return family.compare(face, Qt::CaseInsensitive) == 0
        || family.startsWith(face + QStringLiteral(" ["), Qt::CaseInsensitive);
}

}  // namespace

std::string SubstituteLayoutFaces()
{
    const std::string face = FirstInstalledFace(kSansSerifFaces);
    if (face.empty())
        return face;
    // insertSubstitution appends to a list, so older entries are removed to put this face first.
    QFont::removeSubstitutions(QString::fromLatin1(kLayoutFace));
    QFont::insertSubstitution(QString::fromLatin1(kLayoutFace), QString::fromStdString(face));
    return face;
}

std::string FirstInstalledFace(std::span<const char* const> faces)
{
    const QStringList families = QFontDatabase::families();
    // Faces form the outer loop so that their order decides, not the database's.
    for (const char* face : faces)
        for (const QString& family : families)
            if (SameFamily(family, QString::fromLatin1(face)))
                return face;
    return {};
}
