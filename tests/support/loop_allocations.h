// loop_allocations.h - the heap allocations of the running frame loop.
//
// CountLoopAllocations hides the window (so that Qt has nothing to repaint:
// the loop's own work is the same either way), presses "&Run", counts every
// allocation from startMs into the animation until stopMs, when it presses
// "&Stop", and returns the count with the frames drawn meanwhile (from how
// far the program's random generator advanced: 15 draws a frame). Link
// allocation_counter.
#pragma once

#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/random_sequence.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

struct CountedLoop {
    long frames = 0;
    long allocations = 0;
};

inline CountedLoop CountLoopAllocations(TForm1& form, int startMs, int stopMs)
{
    form.Widget()->hide();
    Application.ProcessMessages();
    uint32_t atStart = 0, atEnd = 0;
    QTimer start, stop;
    start.setSingleShot(true);
    stop.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        atStart = RandomState;
        allocation_counter::Start();  // on the GUI thread, where the loop runs
    });
    QObject::connect(&stop, &QTimer::timeout, [&] {
        allocation_counter::Stop();
        atEnd = RandomState;
        form.Button2Click(form.Button2);
    });
    start.start(startMs);
    stop.start(stopMs);
    form.Button1Click(form.Button1);
    allocation_counter::Stop();
    return {random_sequence::DrawsBetween(atStart, atEnd) / kTracesPerFrame,
        allocation_counter::Allocations()};
}
