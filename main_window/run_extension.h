// run_extension.h - TRunExtension: what a program may add to "&Run" from
// outside the main window.
//
// The window does what it does by itself. A program that wants more (noise
// on the waveform, a cap on the frame rate, a menu that follows each new
// waveform) hands the form one extension, which the form holds by pointer:
// it then makes every new waveform, takes every frame step and paces the
// frames. Without one, "&Run" is the window's own, call for call.
#pragma once

class TRunExtension {
public:
    virtual ~TRunExtension() = default;

    // Makes the waveform of a new "&Run": SynthesizeWaveform, then whatever
    // the extension adds to it.
    virtual void NewWaveform() = 0;

    // After each frame's event processing. It may go on dispatching events
    // for a while; stopRequested() says whether "&Stop" or a close has come
    // since, and the extension returns at once when it has.
    virtual void FrameDispatched(bool (*stopRequested)()) = 0;

    // Takes the frame step (draw, show, fade) in place of the window's own.
    virtual void StepFrame() = 0;
};
