// The pulse kernels agree bit for bit: on running sums of every size the
// synthesis meets, and with amplitudes besides +-1, where a product or a sum
// rounded to float too early would show in the last bits.
#include "kernels/vector_support.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/pulse_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

namespace {

TEST(PulseKernels, AvxAgreesWithPortableBitForBit)
{
    if (!CpuHasAvx())
        GTEST_SKIP() << "no AVX on this processor";
    ComputePulseResponse();
    std::mt19937 random(17);
    std::uniform_real_distribution<float> sample(-3.5f, 3.5f), amplitude(-2.0f, 2.0f);
    for (int round = 0; round < 2000; ++round) {
        std::array<float, kPulseLength + 8> portable{}, avx{};
        for (float& v : portable)
            v = sample(random);
        avx = portable;
        const float a = round % 2 == 0 ? (round % 4 == 0 ? 1.0f : -1.0f) : amplitude(random);
        const int at = round % 8;                    // any alignment
        const int count = kPulseLength - round % 5;  // and a tail of 0 to 3 samples
        AddPulsePortable(portable.data() + at, PulseResponse, count, a);
        AddPulseAvx(avx.data() + at, PulseResponse, count, a);
        ASSERT_EQ(std::memcmp(portable.data(), avx.data(), sizeof portable), 0)
            << "amplitude " << a << " at " << at << " count " << count;
    }
}

// A whole synthesis, as the program makes it, against one made through the
// portable kernel alone.
TEST(PulseKernels, SynthesisAsMadeEqualsPortableSynthesis)
{
    ComputePulseResponse();
    const uint32_t state = RandomState;
    SynthesizeWaveform();
    std::array<float, kWaveformLength> made;
    std::memcpy(made.data(), Waveform, sizeof Waveform);

    RandomState = state;
    std::array<float, kWaveformLength> portable{};
    float amplitude = -1.0f;
    for (int p = 0; p < kBitCells * kSamplesPerBit; p += kSamplesPerBit) {
        if (NextRandom() & 1)
            continue;
        amplitude = -amplitude;
        AddPulsePortable(portable.data() + p, PulseResponse, kPulseLength, amplitude);
    }
    EXPECT_EQ(std::memcmp(made.data(), portable.data(), sizeof Waveform), 0);
}

}  // namespace
