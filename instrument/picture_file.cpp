// picture_file.cpp - the picture's part of layer 0, as a PNG file.
#include "instrument/picture_file.h"

#include "desktop/standard_output.h"
#include "files/output_file.h"
#include "main_window/simulation/eye_frame.h"
#include "ximage3/png_file.h"
#include "ximage3/ximage3.h"

bool SavePicture(const TXImage3& image, int layer, const std::string& fileName, std::string& error)
{
    const TBitmap& bitmap = *image.FBitmaps[layer];
    const int width = static_cast<int>(kPictureWidth), height = static_cast<int>(kPictureHeight);
    if (fileName != kStandardOutputName)
        return SaveBitmapAsPng(bitmap, width, height, fileName, error);
    // Never binary bytes on a terminal, as the writer refuses them.
    return CheckOutputFile(fileName, error)
        && WriteStandardOutput(EncodeBitmapAsPng(bitmap, width, height), error);
}
