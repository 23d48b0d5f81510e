// The measured error rates against what the theory of maximum-likelihood
// detection allows: at high SNR on the ideal channel between Forney's genie
// bound and the union bound over the error events around Q(d_min / 2
// sigma); on the Lorentzian channel at D = 3 (21 taps) between a bound from
// the coloured noise the equaliser leaves and the union bound with that
// noise; and the bathtub, the rate growing away from phase 0 on both
// channels. Every bound holds for the true rate; a test fails only when
// the measurement's 99.9 % Clopper-Pearson interval misses the band.
#include "channel_experiment/channel_block_simulator.h"
#include "error_rate/clopper_pearson.h"
#include "error_rate/experiment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kConfidence = 0.999;

double Q(double x)
{
    return 0.5 * std::erfc(x / std::sqrt(2.0));
}

error_rate::PointResult Measure(const ExperimentPoint& point, uint64_t errors)
{
    return error_rate::MeasurePoint(
        MakeSimulatorFactory(point), error_rate::StopRule{errors, uint64_t{1} << 30});
}

ExperimentPoint Point(PartialResponseTarget target, double snrDb, double density = 0)
{
    ExperimentPoint point;
    point.channel.target = target;
    if (density > 0)
        point.channel.lorentzian = LorentzianSettings{density, kDefaultEqualiserTaps};
    point.snrDb = snrDb;
    point.seed = 3;
    return point;
}

// The error events of a target: E = (bits sent - bits decided) / 2, entries
// -1, 0, 1, the first +1 (-E counted with it), no run of `memory` zeros
// inside (that would be two events), at most kLongest bits. The detector's
// samples differ by Delta = 2 E * nrz. Calls visit(Delta, E, weight) for every
// event whose ||Delta||^2 stays within cutoff (the energy only grows as an
// event goes on, so the search stops there).
constexpr int kLongest = 20;

void ForEachEvent(std::span<const double> nrz, double cutoff,
    const std::function<void(const std::vector<double>&, const std::vector<int>&, int)>& visit)
{
    const int m = static_cast<int>(nrz.size()) - 1;
    std::vector<int> e;
    auto output = [&](size_t n) {  // Delta_n, from the bits sent so far
        double sum = 0;
        for (size_t i = 0; i <= size_t(m); ++i)
            if (n >= i && n - i < e.size())
                sum += 2.0 * nrz[i] * e[n - i];
        return sum;
    };
    auto extend = [&](auto&& self, double closed, int zeros, int weight) -> void {
        if (zeros == 0) {
            std::vector<double> delta(e.size() + size_t(m));
            double energy = 0;
            for (size_t n = 0; n < delta.size(); ++n) {
                delta[n] = output(n);
                energy += delta[n] * delta[n];
            }
            if (energy <= cutoff)
                visit(delta, e, weight);
        }
        if (e.size() == kLongest)
            return;
        for (const int v : {-1, 0, 1}) {
            if (v == 0 && zeros + 1 >= m)
                continue;
            e.push_back(v);
            const double c = output(e.size() - 1);
            if (closed + c * c <= cutoff)
                self(self, closed + c * c, v == 0 ? zeros + 1 : 0, weight + (v != 0));
            e.pop_back();
        }
    };
    e.push_back(1);
    extend(extend, output(0) * output(0), 0, 1);
}

// The union bound on the bit-error rate of the detector, whose metric is
// the Euclidean distance to the target's values: a bit error needs a first
// error event E, which needs the data to allow it (probability 2^-w for w
// nonzero entries) and its path to beat the sent one,
//   P = Q(||Delta||^2 / (2 sqrt(Delta' C Delta)))
// for Gaussian noise of covariance C at the detector; each such event costs
// w bits. Left out: events beyond
// d_min^2 + 6 (their Q is below 1e-5 of the nearest's here: raising the
// cutoff to + 10 changes the sum by under 1e-4 of itself) and longer than
// kLongest bits, whose share falls geometrically with the length (PR4's
// d_min family holds 2k 2^-k at k bits in an interleave, 0.6 % beyond
// 20; EPR4's sum grows by 0.21 Q from 12 to 16 bits and by 0.07 Q from 16
// to 20): kSlack covers them five times over.
constexpr double kSlack = 1.05;

double UnionBound(std::span<const double> nrz, double dMin2,
    const std::function<double(const std::vector<double>&, const std::vector<int>&)>& pairwise)
{
    double sum = 0;
    ForEachEvent(nrz, dMin2 + 6,
        [&](const std::vector<double>& delta, const std::vector<int>& e, int weight) {
            sum += 2.0 * weight * std::ldexp(1.0, -weight) * pairwise(delta, e);
        });
    return kSlack * sum;
}

void ExpectWithin(const error_rate::PointResult& r, double low, double high, const char* what)
{
    ASSERT_TRUE(r.finished);
    const error_rate::RateInterval ci = error_rate::ClopperPearson(r.errors, r.bits, kConfidence);
    EXPECT_LE(ci.low, high) << what << ": " << r.errors << " errors in " << r.bits;
    EXPECT_GE(ci.high, low) << what << ": " << r.errors << " errors in " << r.bits;
    testing::Test::RecordProperty(what,
        std::to_string(double(r.errors) / double(r.bits)) + " in [" + std::to_string(low) + ", "
            + std::to_string(high) + "]");
}

// White noise at the instants: the rate between Forney's genie bound and
// the union bound, at SNRs where Q(d_min / 2 sigma) is near 1e-5. The genie
// tells the detector that the bits are those sent or those with the
// nearest event through bit k; no detector does better than with that
// help, and with it the error is Q(d / 2 sigma). Every bit has its
// single-bit event at d_min on PR4 and EPR4 (factor 1); on E2PR4 d_min is
// the tribit's, which needs three alternating bits through bit k: bit k is
// in one with probability 1/2 (a 4-bit run of alternations without two in
// a row, 8 of 16). The union bound's d_min terms alone are 4, 6 and 0.75
// times Q (all events of every length), so the band is some [1, 4+], [1,
// 6+] and [0.5, 0.9] x Q here.
TEST(ChannelErrorRates, IdealChannelFollowsQOfDMinOverTwoSigma)
{
    const struct {
        PartialResponseTarget target;
        double snrDb;
        double genie;
    } cases[] = {{PartialResponseTarget::Pr4, 12.5, 1.0}, {PartialResponseTarget::Epr4, 12.5, 1.0},
        {PartialResponseTarget::E2pr4, 14.5, 0.5}};
    for (const auto& c : cases) {
        const TargetInfo& target = Target(c.target);
        const ExperimentPoint point = Point(c.target, c.snrDb);
        const double sigma = std::sqrt(NoiseVariance(point.channel, c.snrDb));
        const double estimate = Q(std::sqrt(target.dMin2) / (2 * sigma));
        const double high = UnionBound(
            target.nrz, target.dMin2, [&](const std::vector<double>& d, const std::vector<int>&) {
                double energy = 0;
                for (const double x : d)
                    energy += x * x;
                return Q(std::sqrt(energy) / (2 * sigma));
            });
        ExpectWithin(Measure(point, 200), c.genie * estimate, high, target.name.data());
    }
}

// The equalised Lorentzian channel: at the detector the read-back's white
// noise has gone through the taps, covariance sigma_r^2 sum_j w_j w_(j+l),
// and the residual interference (the equalised response r less the target
// f: e = r - f) adds sum_n e_n a_(m-n). An event E needs the data to be E
// where E is not 0, so those bits add the fixed e * E to the samples, and
// the metric's difference is ||Delta||^2 + 2 Delta'(e * E + the rest); the
// rest, a sum of many small independent +-1 terms, is taken as Gaussian as
// usual (its variance is under a tenth of the noise's here), of covariance
// sum_n e_n e_(n+l) (counting the event's own bits too, a few in a
// hundred). Upper: the union bound above with
//   P = Q((||Delta||^2 + 2 Delta'(e * E)) / (2 sqrt(Delta' C Delta))).
// Lower: when the path of an event E through bit k beats the sent one
// (probability P_d times that Q) the maximum-likelihood path errs
// somewhere in the event's span with memory bits either side (else
// splicing E into it would beat it), so the rate is at least that over the
// span's length: for the single-bit event (P_d 1) or the tribit (1/4),
// whichever is larger.
TEST(ChannelErrorRates, LorentzianChannelAtDensityThreeKeepsToItsColouredNoise)
{
    constexpr double kDensity = 3, kSnrDb = 15;
    for (const TargetInfo& target : Targets()) {
        const ExperimentPoint point = Point(target.target, kSnrDb, kDensity);
        const std::shared_ptr<const ChannelPlan> plan = MakeChannelPlan(point);
        const std::span<const double> w = plan->design->Weights();
        std::vector<double> response(2 * kExaminedReach + 1);
        EqualisedResponse(*plan->design, 0, -kExaminedReach, response);
        for (size_t n = 0; n < target.nrz.size(); ++n)
            response[size_t(kExaminedReach) + n] -= target.nrz[n];
        std::vector<double> covariance(kLongest + 8);
        for (size_t l = 0; l < covariance.size(); ++l) {
            for (size_t j = 0; j + l < w.size(); ++j)
                covariance[l] += plan->noiseSigma * plan->noiseSigma * w[j] * w[j + l];
            for (size_t n = 0; n + l < response.size(); ++n)
                covariance[l] += response[n] * response[n + l];
        }
        // response[kExaminedReach + n] holds e_n.
        auto pairwise = [&](const std::vector<double>& d, const std::vector<int>& e) {
            double energy = 0, shift = 0, spread = 0;
            for (size_t i = 0; i < d.size(); ++i) {
                energy += d[i] * d[i];
                for (size_t j = 0; j < e.size() && j <= i; ++j)
                    shift += d[i] * response[size_t(kExaminedReach) + i - j] * e[j];
                for (size_t j = 0; j < d.size(); ++j)
                    spread += d[i] * d[j] * covariance[i > j ? i - j : j - i];
            }
            return Q((energy + 2 * shift) / (2 * std::sqrt(spread)));
        };
        const double high = UnionBound(target.nrz, target.dMin2, pairwise);
        double low = 0;
        const struct {
            std::vector<int> e;
            double allowed;
        } nearest[] = {{{1}, 1.0}, {{1, -1, 1}, 0.25}};
        for (const auto& event : nearest) {
            std::vector<double> delta(event.e.size() + size_t(target.memory));
            for (size_t n = 0; n < event.e.size(); ++n)
                for (size_t i = 0; i < target.nrz.size(); ++i)
                    delta[n + i] += 2.0 * event.e[n] * target.nrz[i];
            const double span = double(event.e.size() + 2 * size_t(target.memory));
            low = std::max(low, event.allowed * pairwise(delta, event.e) / span);
        }
        ExpectWithin(Measure(point, 200), low, high, target.name.data());
    }
}

// Off the instants the target's response spreads into its neighbours and
// the equaliser's taps no longer fit: every step away from phase 0 makes
// it worse, on each side.
TEST(ChannelErrorRates, BathtubRisesAwayFromPhaseZero)
{
    const ExperimentPoint channels[]
        = {Point(PartialResponseTarget::E2pr4, 12), Point(PartialResponseTarget::Epr4, 14, 3.0)};
    for (ExperimentPoint point : channels) {
        std::vector<error_rate::RateInterval> intervals;
        for (int phase = -5; phase <= 5; ++phase) {
            point.phaseTenths = phase;
            const error_rate::PointResult r = Measure(point, 400);
            intervals.push_back(error_rate::ClopperPearson(r.errors, r.bits, kConfidence));
        }
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_GT(intervals[i].low, intervals[i + 1].high) << "phase " << int(i) - 5;
            EXPECT_LT(intervals[i + 5].high, intervals[i + 6].low) << "phase " << i + 1;
        }
    }
}

}  // namespace
