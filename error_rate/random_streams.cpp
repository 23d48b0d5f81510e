// random_streams.cpp - Philox4x32-10 and the streams of a block.
//
// The vector kernels run four (AVX2) or eight (AVX-512) counters in the 64-bit lanes of each vector
// (one 32-bit word of each counter a lane), two sets at once so that the
// multiplier's latency is hidden: _mm256_mul_epu32 gives the full 64-bit
// products, whose high halves are the next round's inputs and whose low
// halves ride along uncleaned, since the multiplier reads only a lane's low
// 32 bits and the outputs are masked once at the end.
#include "error_rate/random_streams.h"

#include "kernels/vector_support.h"

#include <cassert>

namespace error_rate {

namespace {

// Computes 64-bit words from a seed, a stream id, a block and a position. StreamKey hashes seed
// and id into a key; a kernel derives ten round keys from it and runs the rounds on one counter
// after another, each giving two words. Words picks the kernel on its first call. BlockStream
// draws from a buffer that Refill fills, while Fill has the bulk of a long request written
// straight to the caller's memory; FCounter counts Philox counters, so it moves by one for two
// words.
constexpr uint32_t kMultiplier0 = 0xD2511F53;
constexpr uint32_t kMultiplier1 = 0xCD9E8D57;
constexpr uint32_t kWeyl0 = 0x9E3779B9;
constexpr uint32_t kWeyl1 = 0xBB67AE85;
constexpr int kRounds = 10;
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

constexpr uint32_t Low(uint64_t v)
{
    return static_cast<uint32_t>(v);
}

constexpr uint32_t High(uint64_t v)
{
    return static_cast<uint32_t>(v >> 32);
}

// Each step can be undone (a xor with its own right shift, a product with an odd constant modulo
// 2^64), so distinct inputs give distinct keys.
uint64_t SplitMix64Finaliser(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The round keys: the key bumped by the Weyl constants before every round
// after the first, the same for every counter of a stream.
struct RoundKeys {
    uint32_t k0[kRounds];
    uint32_t k1[kRounds];
};

RoundKeys MakeRoundKeys(std::array<uint32_t, 2> key)
{
    RoundKeys keys{};
    for (int r = 0; r < kRounds; ++r) {
        keys.k0[r] = key[0];
        keys.k1[r] = key[1];
        // Stored first and bumped afterwards, so round 0 uses the key as given. The sums wrap
        // modulo 2^32: key[0] = 0 gives 0, 0x9E3779B9, 0x3C6EF372 and so on.
        key[0] += kWeyl0;
        key[1] += kWeyl1;
    }
    return keys;
}

std::array<uint32_t, 4> Rounds(std::array<uint32_t, 4> c, const RoundKeys& keys)
{
    for (int r = 0; r < kRounds; ++r) {
        const uint64_t p0 = uint64_t{kMultiplier0} * c[0];
        const uint64_t p1 = uint64_t{kMultiplier1} * c[2];
        // The list is built from the old c before it is assigned, so all four new words see the
        // same input.
        c = {High(p1) ^ c[1] ^ keys.k0[r], Low(p1), High(p0) ^ c[3] ^ keys.k1[r], Low(p0)};
    }
    return c;
}

std::array<uint32_t, 2> KeyWords(uint64_t key)
{
    return {Low(key), High(key)};
}

}  // namespace

uint64_t StreamKey(uint64_t seed, StreamId id)
{
    // The + 1 keeps id 0 from adding nothing: seed 0 with id 0 would otherwise hash 0, which the
    // finaliser maps to 0. The sum may wrap modulo 2^64; kGolden is odd, so the ids of a seed
    // still differ.
    return SplitMix64Finaliser(seed + (static_cast<uint64_t>(id) + 1) * kGolden);
}

std::array<uint32_t, 4> Philox4x32(std::array<uint32_t, 4> counter, std::array<uint32_t, 2> key)
{
    return Rounds(counter, MakeRoundKeys(key));
}

namespace philox_kernels {

void WordsPortable(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words)
{
    // Each pass writes a pair, so an odd size would write one word past the span.
    assert(words.size() % 2 == 0);
    const RoundKeys keys = MakeRoundKeys(KeyWords(key));
    for (size_t i = 0; i < words.size(); i += 2) {
        const uint64_t counter = first + i / 2;
        const auto out = Rounds({Low(counter), High(counter), Low(block), High(block)}, keys);
        words[i] = out[0] | uint64_t{out[1]} << 32;
        words[i + 1] = out[2] | uint64_t{out[3]} << 32;
    }
}

#ifdef KERNELS_HAVE_AVX2

namespace {

// Four counters, one 32-bit word of each in the low half of a lane.
struct FourCounters {
    __m256i c0, c1, c2, c3;
};

// Both products are taken before any word changes, and c0 and c2 read c1 and c3 before those are
// overwritten. Whole products go into c1 and c3: their low halves are the new words, and Store
// shifts the high halves out.
__attribute__((target("avx2"))) inline void Round(
    FourCounters& s, __m256i m0, __m256i m1, __m256i k0, __m256i k1)
{
    const __m256i p0 = _mm256_mul_epu32(s.c0, m0);
    const __m256i p1 = _mm256_mul_epu32(s.c2, m1);
    s.c0 = _mm256_xor_si256(_mm256_xor_si256(_mm256_srli_epi64(p1, 32), s.c1), k0);
    s.c1 = p1;
    s.c2 = _mm256_xor_si256(_mm256_xor_si256(_mm256_srli_epi64(p0, 32), s.c3), k1);
    s.c3 = p0;
}

// The four counters' eight words in stream order.
__attribute__((target("avx2"))) inline void Store(const FourCounters& s, uint64_t* words)
{
    const __m256i low = _mm256_set1_epi64x(0xFFFFFFFF);
    const __m256i even = _mm256_or_si256(_mm256_and_si256(s.c0, low), _mm256_slli_epi64(s.c1, 32));
    const __m256i odd = _mm256_or_si256(_mm256_and_si256(s.c2, low), _mm256_slli_epi64(s.c3, 32));
    // The unpacks work within 128-bit halves, giving e0 o0 e2 o2 and e1 o1 e3 o3 (lowest lane
    // first, e from even and o from odd); the permutes then join the low halves into e0 o0 e1 o1
    // and the high halves into e2 o2 e3 o3.
    const __m256i lanes02 = _mm256_unpacklo_epi64(even, odd);
    const __m256i lanes13 = _mm256_unpackhi_epi64(even, odd);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(words), _mm256_permute2x128_si256(lanes02, lanes13, 0x20));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(words + 4), _mm256_permute2x128_si256(lanes02, lanes13, 0x31));
}

__attribute__((target("avx2"))) inline FourCounters Load(
    uint64_t counter, __m256i block0, __m256i block1)
{
    // The addition is 64 bits wide, so a carry out of the low word reaches the high one: counter
    // 0xFFFFFFFE gives 2^32 in the third lane, low word 0 and high word 1.
    const __m256i c = _mm256_add_epi64(
        _mm256_set1_epi64x(static_cast<long long>(counter)), _mm256_set_epi64x(3, 2, 1, 0));
    return {c, _mm256_srli_epi64(c, 32), block0, block1};
}

}  // namespace

__attribute__((target("avx2"))) void WordsAvx2(
    uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words)
{
    assert(words.size() % 2 == 0);
    const RoundKeys keys = MakeRoundKeys(KeyWords(key));
    const __m256i m0 = _mm256_set1_epi64x(kMultiplier0);
    const __m256i m1 = _mm256_set1_epi64x(kMultiplier1);
    const __m256i block0 = _mm256_set1_epi64x(Low(block));
    const __m256i block1 = _mm256_set1_epi64x(High(block));
    size_t i = 0;
    for (; i + 16 <= words.size(); i += 16) {
        const uint64_t counter = first + i / 2;
        FourCounters a = Load(counter, block0, block1);
        FourCounters b = Load(counter + 4, block0, block1);
        for (int r = 0; r < kRounds; ++r) {
            const __m256i k0 = _mm256_set1_epi64x(keys.k0[r]);
            const __m256i k1 = _mm256_set1_epi64x(keys.k1[r]);
            Round(a, m0, m1, k0, k1);
            Round(b, m0, m1, k0, k1);
        }
        Store(a, &words[i]);
        Store(b, &words[i + 8]);
    }
    // i / 2 counters are done, so the tail goes on at the next one; an empty tail does nothing.
    // With 40 words the loop makes 32 and the tail starts at first + 16.
    WordsPortable(key, block, first + i / 2, words.subspan(i));
}

#else

void WordsAvx2(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words)
{
    WordsPortable(key, block, first, words);
}

#endif

#ifdef KERNELS_HAVE_AVX512

// GCC 12's AVX-512 intrinsics start from an "undefined" vector that
// -Wmaybe-uninitialized takes for a read of an uninitialised value (GCC
// bug 105593); nothing here reads one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// Eight counters, as FourCounters.
struct EightCounters {
    __m512i c0, c1, c2, c3;
};

__attribute__((target("avx512f,avx512dq"))) inline void Round(
    EightCounters& s, __m512i m0, __m512i m1, __m512i k0, __m512i k1)
{
    const __m512i p0 = _mm512_mul_epu32(s.c0, m0);
    const __m512i p1 = _mm512_mul_epu32(s.c2, m1);
    // a ^ b ^ c in one instruction (truth table 0x96).
    s.c0 = _mm512_ternarylogic_epi64(_mm512_srli_epi64(p1, 32), s.c1, k0, 0x96);
    s.c1 = p1;
    s.c2 = _mm512_ternarylogic_epi64(_mm512_srli_epi64(p0, 32), s.c3, k1, 0x96);
    s.c3 = p0;
}

__attribute__((target("avx512f,avx512dq"))) inline void Store(
    const EightCounters& s, uint64_t* words)
{
    const __m512i low = _mm512_set1_epi64(0xFFFFFFFF);
    const __m512i even = _mm512_or_si512(_mm512_and_si512(s.c0, low), _mm512_slli_epi64(s.c1, 32));
    const __m512i odd = _mm512_or_si512(_mm512_and_si512(s.c2, low), _mm512_slli_epi64(s.c3, 32));
    // Indices 0 to 7 pick from even and 8 to 15 from odd. The arguments run from the highest lane
    // down, so the lowest lanes become 0, 8, 1, 9: even and odd words alternating in counter
    // order.
    const __m512i first = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    const __m512i second = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
    _mm512_storeu_si512(words, _mm512_permutex2var_epi64(even, first, odd));
    _mm512_storeu_si512(words + 8, _mm512_permutex2var_epi64(even, second, odd));
}

__attribute__((target("avx512f,avx512dq"))) inline EightCounters Load(
    uint64_t counter, __m512i block0, __m512i block1)
{
    const __m512i c = _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(counter)),
        _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
    return {c, _mm512_srli_epi64(c, 32), block0, block1};
}

}  // namespace

__attribute__((target("avx512f,avx512dq"))) void WordsAvx512(
    uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words)
{
    assert(words.size() % 2 == 0);
    const RoundKeys keys = MakeRoundKeys(KeyWords(key));
    const __m512i m0 = _mm512_set1_epi64(kMultiplier0);
    const __m512i m1 = _mm512_set1_epi64(kMultiplier1);
    const __m512i block0 = _mm512_set1_epi64(Low(block));
    const __m512i block1 = _mm512_set1_epi64(High(block));
    size_t i = 0;
    for (; i + 32 <= words.size(); i += 32) {
        const uint64_t counter = first + i / 2;
        EightCounters a = Load(counter, block0, block1);
        EightCounters b = Load(counter + 8, block0, block1);
        for (int r = 0; r < kRounds; ++r) {
            const __m512i k0 = _mm512_set1_epi64(keys.k0[r]);
            const __m512i k1 = _mm512_set1_epi64(keys.k1[r]);
            Round(a, m0, m1, k0, k1);
            Round(b, m0, m1, k0, k1);
        }
        Store(a, &words[i]);
        Store(b, &words[i + 16]);
    }
    WordsPortable(key, block, first + i / 2, words.subspan(i));
}

#pragma GCC diagnostic pop

#else

void WordsAvx512(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words)
{
    WordsPortable(key, block, first, words);
}

#endif

}  // namespace philox_kernels

namespace {

void Words(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words)
{
    // Chosen once, on the first call, under the language's guard for static locals, so threads may
    // make that call together; AVX-512 is asked for before AVX2, so the wider kernel wins.
    static const auto kernel = CpuHasAvx512() ? philox_kernels::WordsAvx512
        : CpuHasAvx2()                        ? philox_kernels::WordsAvx2
                                              : philox_kernels::WordsPortable;
    kernel(key, block, first, words);
}

}  // namespace

BlockStream::BlockStream(uint64_t seed, uint64_t block, StreamId id)
    : FKey(StreamKey(seed, id)), FBlock(block)
{
}

void BlockStream::Refill()
{
    Words(FKey, FBlock, FCounter, FBuffer);
    FCounter += kBufferWords / 2;
    FNext = 0;
}

void BlockStream::Fill(std::span<uint64_t> words)
{
    size_t i = 0;
    while (i < words.size() && FNext < kBufferWords)
        words[i++] = FBuffer[FNext++];
    // Pairs remain only when the buffer ran out, so the words left start on a whole counter. With
    // 10 words buffered and 301 asked for, 10 are copied, 145 counters write 290 in place and Next
    // gives the last one after a refill.
    const size_t pairs = (words.size() - i) / 2;
    if (pairs > 0) {
        Words(FKey, FBlock, FCounter, words.subspan(i, 2 * pairs));
        FCounter += pairs;
        i += 2 * pairs;
    }
    if (i < words.size())
        words[i] = Next();
}

void BlockStream::Seek(uint64_t word)
{
    // Within the buffer (once filled), only the next word moves.
    const uint64_t end = 2 * FCounter;
    if (FCounter >= kBufferWords / 2 && word < end && word >= end - kBufferWords) {
        FNext = static_cast<size_t>(word - (end - kBufferWords));
        return;
    }
    // Counters make pairs, so an odd word refills from its pair's first: word 301 starts at
    // counter 150 with FNext 1. FNext is set after Refill, which zeroes it.
    FCounter = word / 2;
    Refill();
    FNext = static_cast<size_t>(word % 2);
}

}  // namespace error_rate
