/*
 * Turns an empty layout face into one line on err naming each of kSansSerifFaces.
 */
#include "main_window/label_face_warning.h"

#include "platform/layout_faces.h"

void WarnIfNoLabelFace(const std::string& layoutFace, std::ostream& err)
{
    if (!layoutFace.empty())
        return;
    err << "eyediagram: no font for the axis labels: none of ";
    // Empty for the first face only, so no comma leads the list.
    const char* separator = "";
    for (const char* face : kSansSerifFaces) {
        err << separator << face;
        separator = ", ";
    }
    err << " is installed (fonts-liberation2 has the first); they may not fit or show\n";
}
