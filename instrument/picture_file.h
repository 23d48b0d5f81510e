// picture_file.h - the eye diagram's picture saved as a file.
#pragma once

#include <string>

class TXImage3;

// Writes the picture the layer given holds (layer 0; the density view's is
// 1) as it shows it (500 x 400, its palette) to fileName as an indexed PNG
// (ximage3/png_file.h); "-" is standard output (never a terminal), every
// byte checked (desktop/standard_output.h). False with a one-line reason in
// error on failure.
bool SavePicture(const TXImage3& image, int layer, const std::string& fileName, std::string& error);
