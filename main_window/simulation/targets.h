// targets.h - the partial-response targets, one table, indexed by the target.
//
// A target is the shape the channel is equalised to. Its response to one
// transition is (1 + D)^n: 1, 1 for PR4, 1, 2, 1 for EPR4 and 1, 3, 3, 1 for
// E2PR4, each coefficient carried by a band-limited pulse one bit period
// after the one before. With transitions of alternating sign the signal at
// the sampling instants takes the levels -top .. top (top = n), and the
// decision thresholds lie halfway between neighbouring levels, one eye
// around each: 2 * top eyes. In NRZ form, with bits a_k = +-1 and the
// transition b_k = (a_k - a_(k-1)) / 2, the same target is
// (1 - D)(1 + D)^n / 2, the response a Viterbi detector's trellis is built
// on (PR4's is the textbook 1 - D^2, halved); its memory is n + 1 bits and
// its minimum squared distance between two bit sequences, in these level
// units, is dMin2 (E2PR4's is the tribit event's, below its single-bit 10).
//
// Everything that knows a target reads it here: the pulse table, the
// markers, the eyes, the menus, the command line. Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

enum class PartialResponseTarget {
    Pr4,
    Epr4,
    E2pr4
};

constexpr int kTargetCount = 3;
constexpr int kMostLevels = 7;      // E2PR4's -3 .. 3
constexpr int kMostThresholds = 6;  // and its eyes

struct TargetInfo {
    PartialResponseTarget target;
    std::string_view name;     // as the command line spells it: "e2pr4"
    std::string_view caption;  // as the window shows it: "E2PR4"
    // The transition response's coefficients, 1 + D .. (1 + D)^3.
    std::span<const double> transition;
    int topLevel;  // the levels are -topLevel .. topLevel
    // Rows of the decision-threshold markers, top down: the picture row of
    // topLevel - 0.5 - k for eye k + 1 (40 rows a level, 0 on row 200).
    std::span<const uint32_t> markerRows;
    int eyes;  // 2 * topLevel, one per threshold
    // The response in NRZ form, (1 - D)(1 + D)^n / 2, and the trellis's
    // memory in bits (its length less one).
    std::span<const double> nrz;
    int memory;
    double dMin2;  // the minimum squared distance of the detector's events
    // Where the transition response peaks, in bit periods after the
    // transition: the middle of its coefficients.
    double centre;
};

const TargetInfo& Target(PartialResponseTarget target);
// All targets, in the order of PartialResponseTarget.
std::span<const TargetInfo> Targets();
// The target the command line names ("pr4", "epr4", "e2pr4"); empty for
// any other word.
std::optional<PartialResponseTarget> FindTarget(std::string_view name);
