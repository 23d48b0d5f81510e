// The stream's numbers by position: bit p mod 2^16 of block p / 2^16's
// stream, across block ends, the same however a stretch is split into
// fills; before position 0 a = -1 and no deviates.
#include "channel_experiment/stream_positions.h"
#include "error_rate/block_simulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using error_rate::kBlockBits;
using error_rate::StreamId;

constexpr uint64_t kSeed = 99;

TEST(StreamPositions, PositionsAreTheirBlocksNumbers)
{
    // 300 positions before the end of block 0 and 400 after it, so one fill has to change streams
    // midway.
    constexpr int64_t kFirst = int64_t{kBlockBits} - 300;
    std::vector<double> levels(700), noise(700), moves(700);
    BitPositions(kSeed).Fill(kFirst, levels);
    DeviatePositions(kSeed, StreamId::Noise).Fill(kFirst, noise);
    DeviatePositions(kSeed, StreamId::Jitter).Fill(kFirst, moves);
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto p = static_cast<uint64_t>(kFirst) + i;
        const uint64_t block = p / kBlockBits, index = p % kBlockBits;
        error_rate::BlockStream words(kSeed, block, StreamId::Bits);
        // Bits are packed 64 to a word, lowest first: index 65236 is bit 20 of word 1019, and a
        // set bit gives +1.
        words.Seek(index / 64);
        EXPECT_EQ(levels[i], (words.Next() >> (index % 64)) & 1 ? 1.0 : -1.0) << p;
        EXPECT_EQ(noise[i], error_rate::NormalStream(kSeed, block, StreamId::Noise).At(index));
        EXPECT_EQ(moves[i], error_rate::NormalStream(kSeed, block, StreamId::Jitter).At(index));
    }
}

TEST(StreamPositions, AnySplitGivesTheSameNumbersAndNothingBeforeTheStart)
{
    constexpr int64_t kFirst = -70;
    // Runs from 70 positions before the start to 130 into block 2, passing two block ends.
    constexpr size_t kCount = 2 * kBlockBits + 200;
    std::vector<double> whole(kCount), whole2(kCount);
    BitPositions(kSeed).Fill(kFirst, whole);
    DeviatePositions(kSeed, StreamId::Noise).Fill(kFirst, whole2);
    // One object serves all the pieces, so whatever it keeps from one fill to the next is tested
    // too.
    BitPositions bits(kSeed);
    DeviatePositions noise(kSeed, StreamId::Noise);
    std::vector<double> parts(kCount), parts2(kCount);
    // Pieces of 1, 4, 13, 40 and 121 start at 0, 1, 5, 18 and 58; the last of these spans position
    // 0, which is index 70.
    for (size_t at = 0, step = 1; at < kCount; at += step, step = step * 3 + 1) {
        const size_t n = std::min(step, kCount - at);
        bits.Fill(kFirst + int64_t(at), std::span(parts).subspan(at, n));
        noise.Fill(kFirst + int64_t(at), std::span(parts2).subspan(at, n));
    }
    EXPECT_EQ(parts, whole);
    EXPECT_EQ(parts2, whole2);
    for (size_t i = 0; i < 70; ++i) {
        EXPECT_EQ(whole[i], -1.0);
        EXPECT_EQ(whole2[i], 0.0);
    }
}

}  // namespace
