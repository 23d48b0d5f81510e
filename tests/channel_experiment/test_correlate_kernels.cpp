// Every path of the sums over the taps against the definition, bit for
// bit, for counts and tap counts that leave every remainder.
#include "channel_experiment/correlate_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// For each tap count and count, a plain double loop makes the reference, then each path this
// processor can run computes the sums and the float samples from the same inputs. The fixed seed
// makes a failure repeatable.
TEST(CorrelateKernels, EveryPathIsTheDefinitionBitForBit)
{
    std::mt19937_64 random(4);
    std::normal_distribution<double> normal;
    for (const size_t taps : {size_t{1}, size_t{5}, size_t{21}, size_t{67}})
        for (const size_t count : {size_t{0}, size_t{7}, size_t{31}, size_t{64}, size_t{101}}) {
            // The last sum reads up to in[count + taps - 2], so the input must outrun count by the
            // taps.
            std::vector<double> w(taps), in(count + taps), addend(count);
            for (double& x : w)
                x = normal(random);
            for (double& x : in)
                x = normal(random);
            for (double& x : addend)
                x = normal(random);
            std::vector<double> sums(count);
            std::vector<float> samples(count);
            for (size_t i = 0; i < count; ++i) {
                // Taps are added in ascending order: floating-point addition is not associative,
                // so another order could change the last bits and fail the exact comparison.
                double s = 0;
                for (size_t u = 0; u < taps; ++u)
                    s = s + w[u] * in[i + u];
                sums[i] = s;
                // The addend joins last, in double, and the total is rounded to float once.
                samples[i] = static_cast<float>(addend[i] + s);
            }
            for (const CorrelatePath path :
                {CorrelatePath::kPortable, CorrelatePath::kAvx2, CorrelatePath::kAvx512}) {
                // A path skipped here is left unchecked, and the test still passes.
                if (!CorrelatePathRunsHere(path))
                    continue;
                const CorrelateKernels& kernels = CorrelateKernelsOf(path);
                std::vector<double> gotSums(count);
                std::vector<float> gotSamples(count);
                kernels.sum(w.data(), taps, in.data(), gotSums.data(), count);
                kernels.samples(w.data(), taps, in.data(), addend.data(), gotSamples.data(), count);
                EXPECT_EQ(gotSums, sums) << int(path) << " taps " << taps << " count " << count;
                EXPECT_EQ(gotSamples, samples) << int(path) << " taps " << taps;
            }
        }
}

}  // namespace
