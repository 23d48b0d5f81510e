// targets.cpp - the table of targets.
#include "main_window/simulation/targets.h"

#include <cassert>

namespace {

// Keeps each target's coefficients and marker rows in constant arrays and gathers them into one
// table, whose spans point into those arrays. All of it has static storage, so the references and
// spans handed out stay valid for the whole run.
constexpr double kPr4[] = {1, 1};
constexpr double kEpr4[] = {1, 2, 1};
constexpr double kE2pr4[] = {1, 3, 3, 1};

constexpr double kPr4Nrz[] = {0.5, 0, -0.5};
constexpr double kEpr4Nrz[] = {0.5, 0.5, -0.5, -0.5};
constexpr double kE2pr4Nrz[] = {0.5, 1, 0, -1, -0.5};

// PR4's thresholds are 0.5 and -0.5, so its rows are 40 * 0.5 + 200 = 220 and 40 * -0.5 + 200 =
// 180.
constexpr uint32_t kPr4MarkerRows[] = {220, 180};
constexpr uint32_t kEpr4MarkerRows[] = {260, 220, 180, 140};
constexpr uint32_t kE2pr4MarkerRows[] = {300, 260, 220, 180, 140, 100};

constexpr TargetInfo kTargets[kTargetCount] = {
    {PartialResponseTarget::Pr4, "pr4", "PR4", kPr4, 1, kPr4MarkerRows, 2, kPr4Nrz, 2, 2, 0.5},
    {PartialResponseTarget::Epr4, "epr4", "EPR4", kEpr4, 2, kEpr4MarkerRows, 4, kEpr4Nrz, 3, 4, 1},
    {PartialResponseTarget::E2pr4, "e2pr4", "E2PR4", kE2pr4, 3, kE2pr4MarkerRows, 6, kE2pr4Nrz, 4,
        6, 1.5},
};

}  // namespace

const TargetInfo& Target(PartialResponseTarget target)
{
    const auto index = static_cast<size_t>(target);
    // The enumerator's value is the index, so the table's rows must keep the enum's order.
    assert(index < std::size(kTargets) && kTargets[index].target == target);
    return kTargets[index];
}

std::span<const TargetInfo> Targets()
{
    return kTargets;
}

std::optional<PartialResponseTarget> FindTarget(std::string_view name)
{
    // The comparison is exact, so a caller that accepts capitals lowers the word first.
    for (const TargetInfo& info : kTargets)
        if (info.name == name)
            return info.target;
    return std::nullopt;
}
