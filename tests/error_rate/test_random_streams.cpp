// The blocks' random streams: Philox4x32-10 against Random123's published
// answers, every kernel of this processor giving the same words, the
// stream's ways of drawing agreeing, and streams whose bits are balanced
// and unrelated to those of other blocks and ids.
#include "error_rate/random_streams.h"

#include "kernels/vector_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace error_rate;

// Random123's tests/kat_vectors, the three "philox4x32 10" lines: counter,
// key, output.
struct KnownAnswer {
    std::array<uint32_t, 4> counter;
    std::array<uint32_t, 2> key;
    std::array<uint32_t, 4> output;
};

// The words stand in the order Philox4x32 takes them. With every key bit set, the constant added
// to each key word between rounds overflows at once, so the second answer comes out only if those
// additions wrap modulo 2^32.
constexpr KnownAnswer kKnownAnswers[] = {
    {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
    {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}, {0xffffffff, 0xffffffff},
        {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
    {{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344}, {0xa4093822, 0x299f31d0},
        {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
};

TEST(Philox, GivesRandom123sKnownAnswers)
{
    for (const KnownAnswer& answer : kKnownAnswers)
        EXPECT_EQ(Philox4x32(answer.counter, answer.key), answer.output);
}

using Kernel = void (*)(uint64_t, uint64_t, uint64_t, std::span<uint64_t>);

// The portable kernel is in the list on any machine. The vector ones join only if the processor
// reports support, since running their instructions elsewhere would kill the test program. A
// machine without them therefore passes having compared less.
std::vector<std::pair<std::string, Kernel>> KernelsOfThisProcessor()
{
    std::vector<std::pair<std::string, Kernel>> kernels{
        {"portable", philox_kernels::WordsPortable}};
    if (CpuHasAvx2())
        kernels.emplace_back("AVX2", philox_kernels::WordsAvx2);
    if (CpuHasAvx512())
        kernels.emplace_back("AVX-512", philox_kernels::WordsAvx512);
    return kernels;
}

// Word 2j and 2j + 1 of a stream: Philox of counter j (low 64 bits) and the
// block (high 64 bits), halves low word first.
std::pair<uint64_t, uint64_t> WordsOfCounter(uint64_t key, uint64_t block, uint64_t j)
{
    const auto out
        = Philox4x32({uint32_t(j), uint32_t(j >> 32), uint32_t(block), uint32_t(block >> 32)},
            {uint32_t(key), uint32_t(key >> 32)});
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. For an
    // all-zero counter and key, the even word is 0xe169c58d6627e8d5.
    return {out[0] | uint64_t(out[1]) << 32, out[2] | uint64_t(out[3]) << 32};
}

TEST(Philox, EveryKernelMakesTheWordsOfItsCounters)
{
    const uint64_t key = 0x0123456789abcdefULL;
    // Counters across the carry into the high word, lengths with a tail.
    const struct {
        // A kernel's start is a counter, not a word, and each counter yields two words, so lengths
        // are even. From 0xFFFFFFFC, 46 words take 23 counters; the fifth is 0x100000000, whose
        // low half is back at 0 and whose high half is 1. A length of 2 is a single counter, less
        // than one vector of either width.
        uint64_t block, first;
        size_t words;
    } cases[] = {{0, 0, 64}, {7, 0xFFFFFFFCULL, 46}, {0xFFFFFFFFFFFFFFFFULL, 12345, 2}, {3, 5, 34}};
    for (const auto& [name, kernel] : KernelsOfThisProcessor())
        for (const auto& c : cases) {
            std::vector<uint64_t> words(c.words);
            kernel(key, c.block, c.first, words);
            for (size_t i = 0; i < c.words; i += 2) {
                const auto [even, odd] = WordsOfCounter(key, c.block, c.first + i / 2);
                ASSERT_EQ(words[i], even) << name << " block " << c.block << " word " << i;
                ASSERT_EQ(words[i + 1], odd) << name << " block " << c.block << " word " << i;
            }
        }
}

TEST(BlockStream, NextFillAndSeekGiveTheSameSequence)
{
    constexpr size_t kWords = 600;
    BlockStream byNext(42, 9, StreamId::Noise);
    std::vector<uint64_t> expected(kWords);
    for (size_t i = 0; i < kWords; ++i) {
        EXPECT_EQ(byNext.Position(), i);
        expected[i] = byNext.Next();
    }
    // Ties the sequence to Philox itself; otherwise the ways of drawing could agree with each
    // other and all be wrong.
    const uint64_t key = StreamKey(42, StreamId::Noise);
    for (size_t i = 0; i < kWords; i += 2) {
        const auto [even, odd] = WordsOfCounter(key, 9, i / 2);
        ASSERT_EQ(expected[i], even);
        ASSERT_EQ(expected[i + 1], odd);
    }

    // Fill in pieces of odd and even sizes, after single draws.
    BlockStream byFill(42, 9, StreamId::Noise);
    std::vector<uint64_t> filled(kWords);
    size_t at = 0;
    // The pieces start at words 0, 1, 6, 70 and 73 and end at 173, so some begin with the second
    // word of a counter. The remaining 427 words come from Next, which must carry on where Fill
    // stopped.
    for (const size_t piece : {size_t{1}, size_t{5}, size_t{64}, size_t{3}, size_t{100}}) {
        byFill.Fill(std::span(filled).subspan(at, piece));
        at += piece;
    }
    while (at < kWords)
        filled[at++] = byFill.Next();
    EXPECT_EQ(filled, expected);
    EXPECT_EQ(byFill.Position(), kWords);

    // From a fresh stream, and on one stream within and beyond its buffer.
    BlockStream roaming(42, 9, StreamId::Noise);
    // The largest word sought is 598 because the word after it is read too, and 599 is the last
    // one expected. The roaming stream has moved two words past each target before the next seek,
    // so going from 255 to 256 steps back by one.
    for (const uint64_t word : {uint64_t{0}, uint64_t{1}, uint64_t{77}, uint64_t{598},
             uint64_t{250}, uint64_t{255}, uint64_t{256}, uint64_t{3}, uint64_t{420}}) {
        BlockStream sought(42, 9, StreamId::Noise);
        sought.Seek(word);
        EXPECT_EQ(sought.Position(), word);
        EXPECT_EQ(sought.Next(), expected[word]) << "word " << word;
        roaming.Seek(word);
        EXPECT_EQ(roaming.Position(), word);
        EXPECT_EQ(roaming.Next(), expected[word]) << "word " << word << " on one stream";
        EXPECT_EQ(roaming.Next(), expected[word + 1]) << "word " << word + 1 << " on one stream";
    }
}

TEST(BlockStream, UnitsLieInTheirIntervalsFromTheWordsTopBits)
{
    // Both streams have the same seed, block and id, so they stay in step only while each unit
    // uses up exactly one word.
    BlockStream words(5, 0, StreamId::Bits), units(5, 0, StreamId::Bits);
    for (int i = 0; i < 1000; ++i) {
        // The shift leaves 53 bits, as many as a double holds exactly, so the units can be
        // compared for equality. A top of 0 gives 0 or 2^-53, and a top of 2^53 - 1 gives 1 -
        // 2^-53 or 1.
        const uint64_t top = words.Next() >> 11;
        const double u = i % 2 ? units.NextUnit() : units.NextUnitAboveZero();
        EXPECT_EQ(u, double(top + (i % 2 ? 0 : 1)) * 0x1p-53);
        EXPECT_TRUE(i % 2 ? (u >= 0 && u < 1) : (u > 0 && u <= 1));
    }
}

// Half of n bits with 5.5 standard deviations of room: a correct generator
// fails one such check in 26 million.
void ExpectHalfOnes(uint64_t ones, uint64_t n, const std::string& what)
{
    // The standard deviation of a count of n fair bits, sqrt(n / 4). For 2^24 bits it is 2048, so
    // the count may stray 11264 from 8388608.
    const double sigma = std::sqrt(double(n) * 0.25);
    EXPECT_NEAR(double(ones), 0.5 * double(n), 5.5 * sigma) << what;
}

TEST(BlockStream, BitsAreBalancedAndUnrelatedAcrossBlocksAndIds)
{
    constexpr size_t kWords = size_t{1} << 18;
    // Each of the other three streams differs from this one in a single argument: block, id or
    // seed.
    BlockStream bits(7, 1000, StreamId::Bits);
    BlockStream nextBlock(7, 1001, StreamId::Bits);
    BlockStream noise(7, 1000, StreamId::Noise);
    BlockStream otherSeed(8, 1000, StreamId::Bits);
    uint64_t ones = 0, sameAsNextBlock = 0, sameAsNoise = 0, sameAsOtherSeed = 0;
    std::array<uint64_t, 64> onesAt{};
    for (size_t i = 0; i < kWords; ++i) {
        const uint64_t w = bits.Next();
        ones += uint64_t(std::popcount(w));
        for (int b = 0; b < 64; ++b)
            onesAt[size_t(b)] += (w >> b) & 1;
        // The complement of the exclusive or has a one wherever the two words agree. Unrelated
        // words agree in half their bits, so copied and inverted bits both push the count away
        // from half.
        sameAsNextBlock += uint64_t(std::popcount(~(w ^ nextBlock.Next())));
        sameAsNoise += uint64_t(std::popcount(~(w ^ noise.Next())));
        sameAsOtherSeed += uint64_t(std::popcount(~(w ^ otherSeed.Next())));
    }
    ExpectHalfOnes(ones, 64 * kWords, "ones");
    // Checked bit by bit because the total can hide a fault: one bit stuck at 1 and another at 0
    // would cancel out.
    for (int b = 0; b < 64; ++b)
        ExpectHalfOnes(onesAt[size_t(b)], kWords, "ones at bit " + std::to_string(b));
    ExpectHalfOnes(sameAsNextBlock, 64 * kWords, "bits equal to the next block's");
    ExpectHalfOnes(sameAsNoise, 64 * kWords, "bits equal to the noise stream's");
    ExpectHalfOnes(sameAsOtherSeed, 64 * kWords, "bits equal to another seed's");
}

TEST(StreamKey, DiffersForEveryIdOfASeed)
{
    // Keys are compared within one seed only; nothing here requires keys of different seeds to
    // differ.
    for (const uint64_t seed : {uint64_t{0}, uint64_t{1}, ~uint64_t{0}}) {
        const uint64_t bits = StreamKey(seed, StreamId::Bits);
        const uint64_t noise = StreamKey(seed, StreamId::Noise);
        const uint64_t jitter = StreamKey(seed, StreamId::Jitter);
        EXPECT_NE(bits, noise);
        EXPECT_NE(bits, jitter);
        EXPECT_NE(noise, jitter);
    }
}

}  // namespace
