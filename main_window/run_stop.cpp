// run_stop.cpp - "&Run", "&Stop", closing the window, and the frame loop.
//
// The animation runs inside the "&Run" click handler on the GUI thread. Once
// per frame the loop lets the application dispatch pending events; that is
// how "&Stop" and a close request reach it, both by setting StopFlag, which
// the loop tests before every frame.
//
// Window canvas coordinates: client pixels, (0, 0) top left, y down. The
// axis stands left of the picture (which covers x 50..549, y 20..419): value
// +3.5 at y = 80, 0 at y = 220, -3.5 at y = 360, 20 pixels per half unit.
#include "main_window/channel_model.h"
#include "main_window/eye_frame.h"
#include "main_window/frame_rate.h"
#include "main_window/instrument.h"
#include "main_window/main_form.h"
#include "platform/application.h"

uint8_t StopFlag = 0;

namespace {

constexpr int AxisX = 40;
constexpr int AxisTop = 80;
constexpr int AxisBottom = 360;
constexpr int LongTickLeft = 32;
constexpr int LongTickCount = 15;  // every half unit, +3.5 .. -3.5
constexpr int LongTickSpacing = 20;
constexpr int ShortTickLeft = 36;
constexpr int ShortTickCount = 28;  // every quarter unit, +3.5 .. -3.25
constexpr int ShortTickSpacing = 10;
// Ticks end one past the axis because a line leaves out its end point.
constexpr int TickEnd = AxisX + 1;

struct AxisLabel {
    const char* Text;
    int X, Y;  // top-left corner of the text, 5 pixels above its long tick
};
// Top to bottom; the unsigned "0.0" and the narrower negatives sit further
// right so that all labels end close to the ticks.
constexpr AxisLabel AxisLabels[] = {
    {"+3.5", 8, 75},
    {"+3.0", 8, 95},
    {"+2.5", 8, 115},
    {"+2.0", 8, 135},
    {"+1.5", 8, 155},
    {"+1.0", 8, 175},
    {"+0.5", 8, 195},
    {"0.0", 13, 215},
    {"-0.5", 10, 235},
    {"-1.0", 10, 255},
    {"-1.5", 10, 275},
    {"-2.0", 10, 295},
    {"-2.5", 10, 315},
    {"-3.0", 10, 335},
    {"-3.5", 10, 355},
};

// True while Button1Click's frame loop runs, so that a "&Run" dispatched by
// the loop's own event processing does not start a second loop inside it.
bool FrameLoopRunning = false;

// Marks the loop as running for the life of the scope, also when an
// exception leaves the loop, so the next "&Run" starts afresh.
class FrameLoopScope {
public:
    FrameLoopScope() { FrameLoopRunning = true; }
    ~FrameLoopScope() { FrameLoopRunning = false; }
    FrameLoopScope(const FrameLoopScope&) = delete;
    FrameLoopScope& operator=(const FrameLoopScope&) = delete;
};

// The voltage axis, its ticks and labels, in the canvas's default pen and
// the window's font, the labels without background.
void DrawAxis(TCanvas& canvas)
{
    canvas.MoveTo(AxisX, AxisTop);
    canvas.LineTo(AxisX, AxisBottom);
    for (int i = 0; i < LongTickCount; ++i) {
        canvas.MoveTo(LongTickLeft, AxisTop + LongTickSpacing * i);
        canvas.LineTo(TickEnd, AxisTop + LongTickSpacing * i);
    }
    for (int i = 0; i < ShortTickCount; ++i) {
        canvas.MoveTo(ShortTickLeft, AxisTop + ShortTickSpacing * i);
        canvas.LineTo(TickEnd, AxisTop + ShortTickSpacing * i);
    }
    canvas.Brush.Style = bsClear;
    for (const AxisLabel& label : AxisLabels)
        canvas.TextOut(label.X, label.Y, label.Text);
}

// Draws one frame into layer 0, shows it, then fades the layer one step:
// the fade comes after the display, so every shown frame holds its new
// traces at full brightness. Allocates nothing (the picture exists).
void ShowEyeFrame(TXImage3& image)
{
    const RowTable rows = image.FRowTables[0];
    DrawEyeFrame(rows);
    image.Canvas()->Draw(0, 0, image.FBitmaps[0]);
    FadeBuffer(rows, PictureHeight, PictureWidth);
}

}  // namespace

// A "&Run" that arrives while the loop runs (it can only arrive through the
// loop's ProcessMessages) redoes the set-up on a new waveform and draws the
// one frame that a loop started right here would draw before its first
// event dispatch; then it returns, and the dispatch it came from goes on
// with the events behind it, as that inner loop's dispatch would. When the
// running loop resumes it finds StopFlag just as an inner loop would have
// left it: clear, and it animates the new waveform; set by a later "&Stop"
// or close, and it ends without another frame. The frames drawn and the
// random numbers drawn are thus those of a loop nested in the running one,
// in the same order, without the stack growing however often "&Run" is
// pressed.
void TForm1::Button1Click(TObject* /*Sender*/)
{
    StopFlag = 0;
    Button2->SetFocus();
    SynthesizeWaveform();
    WaveformSynthesized(*this);
    DrawAxis(*Canvas());
    if (FrameLoopRunning) {
        ShowEyeFrame(*xmg);  // StopFlag is clear: nothing has been dispatched since
        return;
    }
    FrameLoopScope running;
    while (StopFlag == 0) {
        ShowEyeFrame(*xmg);
        Application.ProcessMessages();
        PaceFrame();
    }
}

void TForm1::Button2Click(TObject* /*Sender*/)
{
    StopFlag = 1;
    Button1->SetFocus();
}

// The close goes ahead as the window asked; the flag lets a running loop,
// and with it the program, end.
void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    StopFlag = 1;
}
