// random_streams.h - the random numbers of one block of an error-rate
// experiment: independent streams keyed by the seed, the block's index and
// what the stream is for (the bits, the noise, the jitter).
//
// The generator is Philox4x32-10 (Salmon, Moraes, Dror and Shaw, "Parallel
// random numbers: as easy as 1, 2, 3", SC 2011), a counter-based generator:
// output j of a stream is one keyed bijection of a 128-bit counter, so any
// block's numbers can be made at any time, on any thread or process, in any
// order, and are the same bits. The counter holds the block's index (high
// 64 bits) and the draw's position in the block (low 64 bits); the key is a
// SplitMix64 hash of the seed and the stream's id, so two streams of one
// seed never share a key and two blocks of one stream never share a
// counter: no two (block, stream) pairs of an experiment can overlap.
//
// A BlockStream hands out the words of its stream in order, 64 bits at a
// time: word 2j is the low half of Philox(counter j), word 2j + 1 the high
// half (each half the two 32-bit outputs, the first one low). It keeps a
// buffer of its own (2 KiB, no allocation) that a vector kernel fills when
// the processor has one (AVX2 or AVX-512, vector_support.h); every kernel
// gives the same words.
//
//     BlockStream bits(seed, block, StreamId::Bits);
//     uint64_t word = bits.Next();          // 64 equiprobable bits
//     double u = bits.NextUnit();           // in [0, 1), 53 bits
//
// Plain C++, no Qt, integer arithmetic only: the same words on any machine.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace error_rate {

// What a stream is for. Each (seed, block, id) is its own stream; new uses
// take new ids.
enum class StreamId : uint32_t {
    Bits = 0,
    Noise = 1,
    Jitter = 2,
};

// The Philox key of a seed's stream: SplitMix64's finaliser of
// seed + (id + 1) * golden, a bijection of that sum, so the ids of one seed
// give distinct keys.
uint64_t StreamKey(uint64_t seed, StreamId id);

// One Philox4x32-10 evaluation: the generator's whole definition.
std::array<uint32_t, 4> Philox4x32(std::array<uint32_t, 4> counter, std::array<uint32_t, 2> key);

class BlockStream {
public:
    // Words buffered at a time: 128 Philox counters, 2 KiB, so that a
    // kernel call makes many words and NormalStream's loop over the
    // buffered words runs long.
    static constexpr size_t kBufferWords = 256;

    BlockStream(uint64_t seed, uint64_t block, StreamId id);

    // The stream's next 64 bits.
    uint64_t Next()
    {
        if (FNext == kBufferWords)
            Refill();
        return FBuffer[FNext++];
    }
    // A uniform double in [0, 1): the next word's top 53 bits over 2^53.
    double NextUnit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
    // A uniform double in (0, 1], for a logarithm: (top 53 bits + 1) / 2^53.
    double NextUnitAboveZero() { return static_cast<double>((Next() >> 11) + 1) * 0x1p-53; }

    // The next words.size() words, as many Next() calls would give them.
    void Fill(std::span<uint64_t> words);

    // The buffered words not drawn yet, for a consumer that reads several at
    // once and then draws them with Skip (at most as many as there are);
    // empty when the next Next() refills.
    std::span<const uint64_t> Buffered() const
    {
        return std::span<const uint64_t>(FBuffer).subspan(FNext);
    }
    void Skip(size_t words)
    {
        FNext += words;
        assert(FNext <= kBufferWords);
    }

    // Makes word the next one drawn (words from the block's start), at the
    // cost of a refill unless it is buffered: a block may read part of
    // another block's stream, e.g. the end of the bits of the block before
    // it.
    void Seek(uint64_t word);
    // Words drawn since the block's start.
    uint64_t Position() const { return 2 * FCounter - (kBufferWords - FNext); }

private:
    void Refill();

    uint64_t FKey;
    uint64_t FBlock;
    uint64_t FCounter = 0;  // the counter after the buffered words
    size_t FNext = kBufferWords;
    alignas(32) std::array<uint64_t, kBufferWords> FBuffer;
};

// The kernels that make the words of counters first .. first + words.size() / 2
// of a (key, block) stream (words.size() even), one per instruction set; the
// AVX2 one only where CpuHasAvx2() holds, the AVX-512 one where
// CpuHasAvx512(). For tests and benchmarks.
namespace philox_kernels {
void WordsPortable(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words);
void WordsAvx2(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words);
void WordsAvx512(uint64_t key, uint64_t block, uint64_t first, std::span<uint64_t> words);
}  // namespace philox_kernels

}  // namespace error_rate
