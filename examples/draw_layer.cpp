// Makes a TXImage3 with its three layers, gives layer 0 a palette and a
// size, draws through its row table and reads the pixels back from the
// layer's bitmap. Needs a Qt platform: QT_QPA_PLATFORM=offscreen serves.
// Exit status 0 when the layer holds what was drawn.
#include "platform/application.h"
#include "ximage3/ximage3.h"

#include <cstdio>

int main()
{
    Application.Initialize();
    bool right = false;
    {
        TXImage3 image(nullptr);
        image.FPalEntries[1] = {255, 255, 0, 0};
        image.AssignPalette(0);
        image.ResizeBmp(0, 21, 9);  // rounded to 24 x 10
        FillBox(image.FRowTables[0], 2, 0, 5, 3, 1);

        TBitmap* layer = image.FBitmaps[0];
        const int bottom = layer->Height() - 1;  // ScanLine counts from the top
        right = layer->Width() == 24 && layer->Height() == 10 && layer->ScanLine(bottom)[2] == 1
            && layer->ScanLine(bottom - 3)[5] == 1 && layer->ScanLine(bottom - 4)[5] == 0;
        std::printf("draw_layer: %d layers, layer 0 %d x %d: %s\n", image.FLayerCount,
            layer->Width(), layer->Height(), right ? "ok" : "WRONG PIXELS");
    }
    Application.Finalize();
    return right ? 0 : 1;
}
