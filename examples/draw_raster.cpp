// Draws a framed diagonal into a 16 x 8 layer of its own with the raster
// routines, prints it (row 0 at the bottom, as the routines count rows) and
// checks a few pixels. Exit status 0 when the drawing is right.
#include "ximage3/raster.h"

#include <cstdint>
#include <cstdio>

int main()
{
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    uint8_t pixels[kWidth * kHeight] = {};
    uint8_t* rows[kHeight];
    for (int y = 0; y < kHeight; ++y)
        rows[y] = pixels + y * kWidth;

    FrameBox(rows, 0, 0, kWidth - 1, kHeight - 1, 1);
    DrawLine(rows, 1, 1, kWidth - 1, kHeight - 1, 2);

    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x)
            std::putchar(" #*"[rows[y][x]]);
        std::putchar('\n');
    }
    const bool right = rows[0][0] == 1 && rows[kHeight - 1][kWidth - 1] == 1 && rows[1][1] == 2
        && rows[3][3] == 0 && pixels[kWidth * 4 + 8] == 2;
    std::puts(right ? "draw_raster: ok" : "draw_raster: WRONG PIXELS");
    return right ? 0 : 1;
}
