// picture_file.h - the eye diagram's picture saved as a file.
#pragma once

#include <string>

class TXImage3;

// Writes layer 0 of image as the picture shows it (500 x 400, its palette)
// to fileName as an indexed PNG (png_file.h); false with a one-line reason
// in error on failure.
bool SavePicture(const TXImage3& image, const std::string& fileName, std::string& error);
// The same for the picture the layer given holds (the density view's is 1).
bool SavePicture(const TXImage3& image, int layer, const std::string& fileName, std::string& error);
