// gaussian.cpp - the ziggurat and its tail.
//
// Layer i >= 1 is the box [0, x_i) x [f(x_i), f(x_{i-1})] of width x_i, with
// f(x) = exp(-x^2 / 2), x_255 = r and x_0 = 0 (f = 1), each of area v; the
// base layer 0 is the box [0, r) x [0, f(r)] with the tail beyond r, of
// area v too, drawn as a box of width v / f(r). A word picks a layer and an
// abscissa in its box: below x_{i-1} the point is under the curve at once;
// otherwise a height in the layer's wedge is drawn and kept when under the
// curve, or the base layer's point beyond r goes to the tail method, all
// from the deviate's further words (FurtherWords), so that no deviate's
// words depend on another's.
#include "error_rate/gaussian.h"

#include "error_rate/deterministic_math.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace error_rate {

namespace {

constexpr size_t kLayers = kZigguratLayers;
constexpr double kR = kZigguratTailStart;
constexpr double kV = kZigguratLayerArea;

struct Ziggurat {
    std::array<double, kLayers> width;    // x_i / 2^53: an abscissa per unit of the 53 bits
    std::array<uint64_t, kLayers> inner;  // 2^53 x_{i-1} / x_i: below it, under the curve
    std::array<double, kLayers> height;   // f(x_i); f(x_0) = 1
};

double Curve(double x)
{
    return DeterministicExp(-0.5 * x * x);
}

Ziggurat BuildZiggurat()
{
    Ziggurat z{};
    const double baseWidth = kV / Curve(kR);
    z.width[0] = baseWidth * 0x1p-53;
    z.inner[0] = static_cast<uint64_t>(kR / baseWidth * 0x1p53);
    z.height[0] = 1.0;
    double x = kR;
    z.width[kLayers - 1] = x * 0x1p-53;
    z.height[kLayers - 1] = Curve(x);
    for (size_t i = kLayers - 1; i >= 2; --i) {
        const double below = std::sqrt(-2.0 * DeterministicLog(kV / x + Curve(x)));
        z.inner[i] = static_cast<uint64_t>(below / x * 0x1p53);
        z.width[i - 1] = below * 0x1p-53;
        z.height[i - 1] = Curve(below);
        x = below;
    }
    z.inner[1] = 0;
    return z;
}

const Ziggurat& Tables()
{
    static const Ziggurat tables = BuildZiggurat();
    return tables;
}

// x with the sign of bit 8 of word.
double WithSign(double x, uint64_t word)
{
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) ^ ((word << 55) & (uint64_t{1} << 63)));
}

// A word's layer and point; PointOf and InBox are the fast path, small
// enough to be inlined into the loops that call them.
struct BoxPoint {
    uint64_t word;
    size_t layer;
    uint64_t abscissa;
    double x;
};

inline BoxPoint PointOf(const Ziggurat& z, uint64_t word)
{
    const size_t layer = word & 0xFF;
    const uint64_t abscissa = word >> 11;
    // Below 2^53, so the signed conversion (one instruction) is exact.
    const double x = static_cast<double>(static_cast<int64_t>(abscissa)) * z.width[layer];
    return {word, layer, abscissa, x};
}

inline bool InBox(const Ziggurat& z, const BoxPoint& p)
{
    return p.abscissa < z.inner[p.layer];
}

// The words of deviate j beyond its first: Philox counters {a, 2^31 + j,
// block} for a = 0, 1, ..., two words each.
class FurtherWords {
public:
    FurtherWords(uint64_t key, uint64_t block, uint64_t deviate)
        : FKey{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32)},
          FDeviate(static_cast<uint32_t>(deviate) | kFurtherWordsBit),
          FBlock{static_cast<uint32_t>(block), static_cast<uint32_t>(block >> 32)}
    {
        assert(deviate < kFurtherWordsBit);
    }

    uint64_t Next()
    {
        if (FHalf == 0)
            FOut = Philox4x32({FAttempt++, FDeviate, FBlock[0], FBlock[1]}, FKey);
        const size_t at = 2 * FHalf;
        FHalf ^= 1;
        return FOut[at] | uint64_t{FOut[at + 1]} << 32;
    }
    double NextUnit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
    double NextUnitAboveZero() { return static_cast<double>((Next() >> 11) + 1) * 0x1p-53; }

private:
    static constexpr uint32_t kFurtherWordsBit = uint32_t{1} << 31;

    std::array<uint32_t, 2> FKey;
    uint32_t FDeviate;
    std::array<uint32_t, 2> FBlock;
    uint32_t FAttempt = 0;
    size_t FHalf = 0;
    std::array<uint32_t, 4> FOut{};
};

template <typename Words> double TailOf(Words& words, double from)
{
    assert(from > 0);
    for (;;) {
        const double x = -DeterministicLog(words.NextUnitAboveZero()) / from;
        const double y = -DeterministicLog(words.NextUnitAboveZero());
        if (y + y > x * x)
            return from + x;
    }
}

// A point outside its layer's inner box: the wedge test or the tail, and
// new words until a deviate is found.
[[gnu::noinline]] double BeyondTheBox(const Ziggurat& z, FurtherWords words, BoxPoint p)
{
    for (;;) {
        if (p.layer == 0)
            return WithSign(TailOf(words, kR), p.word);
        const double y
            = z.height[p.layer] + words.NextUnit() * (z.height[p.layer - 1] - z.height[p.layer]);
        if (y < Curve(p.x))
            return WithSign(p.x, p.word);
        p = PointOf(z, words.Next());
        if (InBox(z, p))
            return WithSign(p.x, p.word);
    }
}

}  // namespace

NormalStream::NormalStream(uint64_t seed, uint64_t block, StreamId id)
    : FWords(seed, block, id), FKey(StreamKey(seed, id)), FBlock(block)
{
}

// The buffered words are read in a tight loop while their points lie in
// their inner boxes; the first one outside goes on with its further words.
void NormalStream::Fill(uint64_t first, std::span<double> deviates)
{
    if (FWords.Position() != first)
        FWords.Seek(first);
    const Ziggurat& z = Tables();
    size_t i = 0;
    while (i < deviates.size()) {
        const std::span<const uint64_t> buffered = FWords.Buffered();
        const size_t count = std::min(buffered.size(), deviates.size() - i);
        size_t k = 0;
        for (; k < count; ++k) {
            const BoxPoint p = PointOf(z, buffered[k]);
            if (!InBox(z, p))
                break;
            deviates[i + k] = WithSign(p.x, p.word);
        }
        FWords.Skip(k);
        i += k;
        if (i < deviates.size()) {
            const BoxPoint p = PointOf(z, FWords.Next());
            deviates[i] = InBox(z, p) ? WithSign(p.x, p.word)
                                      : BeyondTheBox(z, FurtherWords(FKey, FBlock, first + i), p);
            ++i;
        }
    }
}

double NormalStream::At(uint64_t index)
{
    double deviate;
    Fill(index, std::span(&deviate, 1));
    return deviate;
}

double NormalTail(BlockStream& words, double from)
{
    return TailOf(words, from);
}

}  // namespace error_rate
