// jitter_pulse.cpp - a moved transition's change and its reach.
#include "channel_experiment/jitter_pulse.h"

#include "channel_experiment/instant_response.h"
#include "main_window/simulation/channel_model.h"
#include "signal_models/lorentzian_channel.h"

#include <algorithm>
#include <cassert>
#include <cmath>

JitterPulse::JitterPulse(
    const ExperimentChannel& channel, const EqualiserDesign* design, int phaseTenths, double sigma)
    : FIdeal(!channel.lorentzian), FCoefficients(Target(channel.target).transition),
      FDensity(channel.lorentzian ? channel.lorentzian->density : 0),
      FCentre(TransitionCentre(Target(channel.target).transition)), FPhaseTenths(phaseTenths)
{
    assert(sigma > 0);
    assert(FIdeal || design != nullptr);
    // Change finds its entries through FReach, so the tables must span the whole examined reach
    // before the trial changes are computed.
    Tabulate(kExaminedReach);
    std::vector<double> change(FTime.size());
    for (size_t i = 0; i < change.size(); ++i)
        change[i] = Change(static_cast<int>(i) - kExaminedReach, sigma);
    // Through the equaliser, ||w * x||^2 <= ||w||_1^2 ||x||^2.
    double gain = 1;
    if (design) {
        double sum = 0;
        for (const double w : design->Weights())
            sum += std::fabs(w);
        gain = sum * sum;
    }
    // Half the energy (a transition in half the cells) through the gain.
    const double scale = 0.5 * gain;
    double cut = scale * EnergyBeyond(change);
    int reach = kExaminedReach;
    // Drops offsets -reach and +reach as a pair, since the tables are symmetric about n = 0. The
    // first pair that does not fit stays: if 20 fits and 19 does not, the reach is 19. Offset 0 is
    // never dropped.
    for (; reach > 0; --reach) {
        const size_t low = static_cast<size_t>(kExaminedReach - reach);
        const size_t high = static_cast<size_t>(kExaminedReach + reach);
        const double more = scale * (change[low] * change[low] + change[high] * change[high]);
        if (cut + more > kCutEnergy)
            break;
        cut += more;
    }
    FCutEnergy = cut;
    // Rebuilds the tables together with FReach; a smaller FReach over the wide tables would shift
    // every lookup in Change.
    Tabulate(reach);
}

void JitterPulse::Tabulate(int reach)
{
    FReach = reach;
    FTime.resize(static_cast<size_t>(2 * reach + 1));
    FStill.resize(FTime.size());
    for (size_t i = 0; i < FTime.size(); ++i) {
        const int n = static_cast<int>(i) - reach;
        const double t = static_cast<double>(kSamplesPerBit * n + FPhaseTenths) / kSamplesPerBit;
        FTime[i] = FIdeal ? t : t - FCentre;
        // Made by the same Pulse at the same time that Change uses, so a shift of 0 gives exactly
        // 0, not a rounding remainder.
        FStill[i] = Pulse(FTime[i]);
    }
}

double JitterPulse::Pulse(double t) const
{
    // TargetResponse takes x = -t, hence the sign; LorentzianPulse takes t directly, with the
    // centre already subtracted in Tabulate.
    return FIdeal ? TargetResponse(FCoefficients, -t) : LorentzianPulse(t, FDensity);
}
