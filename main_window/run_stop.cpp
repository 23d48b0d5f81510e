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
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"

uint8_t StopFlag = 0;

namespace {

constexpr int kAxisX = 40;
constexpr int kAxisTop = 80;
constexpr int kAxisBottom = 360;
constexpr int kLongTickLeft = 32;
constexpr int kLongTickCount = 15;  // every half unit, +3.5 .. -3.5
constexpr int kLongTickSpacing = 20;
constexpr int kShortTickLeft = 36;
constexpr int kShortTickCount = 28;  // every quarter unit, +3.5 .. -3.25
constexpr int kShortTickSpacing = 10;
// Ticks end one past the axis because a line leaves out its end point.
constexpr int kTickEnd = kAxisX + 1;

struct AxisLabel {
    const char* text;
    int x, y;  // top-left corner of the text, 5 pixels above its long tick
};
// Top to bottom; the unsigned "0.0" and the narrower negatives sit further
// right so that all labels end close to the ticks.
constexpr AxisLabel kAxisLabels[] = {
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
bool gFrameLoopRunning = false;

// Marks the loop as running for the life of the scope, also when an
// exception leaves the loop, so the next "&Run" starts afresh.
class FrameLoopScope {
public:
    FrameLoopScope() { gFrameLoopRunning = true; }
    ~FrameLoopScope() { gFrameLoopRunning = false; }
    FrameLoopScope(const FrameLoopScope&) = delete;
    FrameLoopScope& operator=(const FrameLoopScope&) = delete;
};

// The voltage axis, its ticks and labels, in the canvas's default pen and
// the window's font, the labels without background.
void DrawAxis(TCanvas& canvas)
{
    canvas.MoveTo(kAxisX, kAxisTop);
    canvas.LineTo(kAxisX, kAxisBottom);
    for (int i = 0; i < kLongTickCount; ++i) {
        canvas.MoveTo(kLongTickLeft, kAxisTop + kLongTickSpacing * i);
        canvas.LineTo(kTickEnd, kAxisTop + kLongTickSpacing * i);
    }
    for (int i = 0; i < kShortTickCount; ++i) {
        canvas.MoveTo(kShortTickLeft, kAxisTop + kShortTickSpacing * i);
        canvas.LineTo(kTickEnd, kAxisTop + kShortTickSpacing * i);
    }
    canvas.Brush.Style = bsClear;
    for (const AxisLabel& label : kAxisLabels)
        canvas.TextOut(label.x, label.y, label.text);
}

bool StopRequested()
{
    return StopFlag != 0;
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
    NewWaveform();
    DrawAxis(*Canvas());
    if (gFrameLoopRunning) {
        ShowEyeFrame();  // StopFlag is clear: nothing has been dispatched since
        return;
    }
    FrameLoopScope running;
    while (StopFlag == 0) {
        ShowEyeFrame();
        Application.ProcessMessages();
        if (FRunExtension)
            FRunExtension->FrameDispatched(StopRequested);
    }
}

void TForm1::ShowEyeFrame()
{
    if (FRunExtension) {
        FRunExtension->StepFrame();
        return;
    }
    StepEyeFrame(xmg->FRowTables[0], [this] { xmg->Canvas()->Draw(0, 0, xmg->FBitmaps[0]); });
}

void TForm1::NewWaveform()
{
    if (FRunExtension)
        FRunExtension->NewWaveform();
    else
        SynthesizeWaveform();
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
