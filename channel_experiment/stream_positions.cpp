// stream_positions.cpp - positions split into their blocks' streams.
#include "channel_experiment/stream_positions.h"

#include "error_rate/block_simulator.h"

#include <algorithm>

namespace {

using error_rate::kBlockBits;

// The positions of [first, first + count) before 0, then the run of them in
// one block: calls before(n) and run(block, index, n) in order.
template <typename Before, typename Run>
void SplitByBlock(int64_t first, size_t count, Before&& before, Run&& run)
{
    size_t done = 0;
    if (first < 0) {
        done = static_cast<size_t>(std::min<int64_t>(-first, static_cast<int64_t>(count)));
        before(done);
    }
    while (done < count) {
        const auto position = static_cast<uint64_t>(first + static_cast<int64_t>(done));
        const uint64_t block = position / kBlockBits, index = position % kBlockBits;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockBits - index, count - done));
        run(done, block, index, n);
        done += n;
    }
}

// a for the lowest bit of bits: +1 for a 1, -1 for a 0.
inline double LevelOf(uint64_t bits)
{
    return static_cast<double>(static_cast<int>(bits & 1) * 2 - 1);
}

// The 64 levels of a word, lowest bit first; a loop the compiler makes
// vector code of.
inline void ExpandWord(uint64_t word, double* out)
{
    for (unsigned i = 0; i < 64; ++i)
        out[i] = LevelOf(word >> i);
}

}  // namespace

error_rate::BlockStream& BitPositions::StreamOf(uint64_t block)
{
    if (!FStream || FBlock != block) {
        FStream.emplace(FSeed, block, error_rate::StreamId::Bits);
        FBlock = block;
    }
    return *FStream;
}

void BitPositions::Fill(int64_t first, std::span<double> levels)
{
    SplitByBlock(
        first, levels.size(), [&](size_t n) { std::fill_n(levels.begin(), n, -1.0); },
        [&](size_t at, uint64_t block, uint64_t index, size_t n) {
            error_rate::BlockStream& stream = StreamOf(block);
            // Bit i of a block is bit i mod 64 of its word i / 64.
            stream.Seek(index / 64);
            double* out = levels.data() + at;
            size_t done = 0;
            while (done < n) {
                const uint64_t word = stream.Next();
                const unsigned from = done == 0 ? static_cast<unsigned>(index % 64) : 0;
                const size_t count = std::min<size_t>(64 - from, n - done);
                if (from == 0 && count == 64) {
                    ExpandWord(word, out + done);
                } else {
                    for (size_t i = 0; i < count; ++i)
                        out[done + i] = LevelOf(word >> (from + i));
                }
                done += count;
            }
        });
}

error_rate::NormalStream& DeviatePositions::StreamOf(uint64_t block)
{
    if (!FStream || FBlock != block) {
        FStream.emplace(FSeed, block, FId);
        FBlock = block;
    }
    return *FStream;
}

void DeviatePositions::Fill(int64_t first, std::span<double> deviates)
{
    SplitByBlock(
        first, deviates.size(), [&](size_t n) { std::fill_n(deviates.begin(), n, 0.0); },
        [&](size_t at, uint64_t block, uint64_t index, size_t n) {
            StreamOf(block).Fill(index, deviates.subspan(at, n));
        });
}
