// channel_transition.h - one transition of a waveform, as the read-back
// models take it.
//
// The synthesis's walk (WalkTransitions in channel_model.h) gives each
// transition as the first sample of its cell and an amplitude of +1 or -1;
// a model of the read-back takes the cell, the sign and, with jitter, the
// time by which the transition is moved. Plain C++, no Qt.
#pragma once

struct ChannelTransition {
    int cell = 0;       // bit cell k, samples 10k .. 10k + 9
    int sign = 1;       // +1 or -1; the program's transitions alternate
    double offset = 0;  // bit periods late (early when negative); 0 without jitter
};
