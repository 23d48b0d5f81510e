// picture_file.cpp - the picture's part of layer 0, as a PNG file.
#include "instrument/picture_file.h"

#include "main_window/simulation/eye_frame.h"
#include "ximage3/png_file.h"
#include "ximage3/ximage3.h"

bool SavePicture(const TXImage3& image, int layer, const std::string& fileName, std::string& error)
{
    return SaveBitmapAsPng(*image.FBitmaps[layer], static_cast<int>(kPictureWidth),
        static_cast<int>(kPictureHeight), fileName, error);
}
