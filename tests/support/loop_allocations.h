// loop_allocations.h - the heap allocations of the running frame loop.
//
// CountLoopAllocations hides the window (so that Qt has nothing to repaint:
// the loop's own work is the same either way), presses "&Run", lets the loop
// draw skipFrames frames, counts every allocation over the next countFrames,
// then presses "&Stop", and returns the count with the frames drawn
// meanwhile (from how far the program's random generator advanced: 15 draws
// a frame). The frames are counted, not timed: a loaded machine draws fewer
// of them in a given time, never fewer of them in the count. Link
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

inline CountedLoop CountLoopAllocations(TForm1& form, long skipFrames, long countFrames)
{
    form.Widget()->hide();
    Application.ProcessMessages();
    // A timer that the loop's event dispatch fires looks at the generator:
    // frames are counted from its first look, which comes after the first
    // frame, and the count starts and ends at a look.
    bool looked = false, counting = false;
    uint32_t atFirstLook = 0, atStart = 0, atEnd = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!looked) {
            looked = true;
            atFirstLook = RandomState;
        }
        const long drawn
            = random_sequence::DrawsBetween(atFirstLook, RandomState) / kTracesPerFrame;
        if (!counting && drawn >= skipFrames) {
            counting = true;
            atStart = RandomState;
            allocation_counter::Start();  // on the GUI thread, where the loop runs
        } else if (counting && drawn >= skipFrames + countFrames) {
            allocation_counter::Stop();
            atEnd = RandomState;
            look.stop();
            form.Button2Click(form.Button2);
        }
    });
    look.start(1);
    form.Button1Click(form.Button1);
    allocation_counter::Stop();
    return {random_sequence::DrawsBetween(atStart, atEnd) / kTracesPerFrame,
        allocation_counter::Allocations()};
}
