// Bringing a kept row up to date: both kernels against a plain model, for
// rows of every length up to a few vectors and the picture's own, with no,
// one, a few and many changed bytes, at every alignment; the bytes around
// the row must stay as they were.
#include "kernels/changed_columns.h"
#include "kernels/vector_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Kernel {
    const char* name;
    ColumnSpan (*copy)(const uint8_t*, uint8_t*, int);
};

ColumnSpan ModelSpan(
    const std::vector<uint8_t>& now, const std::vector<uint8_t>& was, int at, int count)
{
    int first = -1, last = -1;
    for (int x = 0; x < count; ++x)
        if (now[size_t(at + x)] != was[size_t(at + x)]) {
            if (first < 0)
                first = x;
            last = x + 1;
        }
    return first < 0 ? ColumnSpan{} : ColumnSpan{first, last};
}

TEST(ChangedColumns, KernelsCopyTheRowAndFindTheFirstAndLastChange)
{
    std::vector<Kernel> kernels{
        {"portable", changed_columns::CopyPortable}, {"as chosen", CopyChangedColumns}};
    if (CpuHasAvx2())
        kernels.push_back({"AVX2", changed_columns::CopyAvx2});
    constexpr int kGuard = 40;
    std::mt19937 random(23);
    for (const Kernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        for (int round = 0; round < 4000; ++round) {
            const int count = round < 3000 ? round % 130 : 500;
            const int at = int(random() % 32);
            std::vector<uint8_t> was(size_t(count + at + kGuard));
            for (uint8_t& b : was)
                b = uint8_t(random() % 3);
            std::vector<uint8_t> now = was;
            const int changes = count == 0 ? 0 : std::vector<int>{0, 1, 2, 5, count}[round % 5];
            for (int c = 0; c < changes; ++c)
                now[size_t(at + int(random() % uint32_t(count)))] ^= uint8_t(1 + random() % 255);
            // Outside the row, now differs from was: none of it may be copied or counted.
            for (int x = 0; x < at; ++x)
                now[size_t(x)] = uint8_t(was[size_t(x)] + 1);
            for (size_t x = size_t(at + count); x < now.size(); ++x)
                now[x] = uint8_t(was[x] + 1);

            std::vector<uint8_t> expected = was;
            std::copy(now.begin() + at, now.begin() + at + count, expected.begin() + at);
            const ColumnSpan model = ModelSpan(now, was, at, count);
            const ColumnSpan span = kernel.copy(now.data() + at, was.data() + at, count);
            ASSERT_EQ(span.first, model.first) << count << " bytes at " << at;
            ASSERT_EQ(span.last, model.last) << count << " bytes at " << at;
            ASSERT_EQ(was, expected) << count << " bytes at " << at;
        }
    }
}

}  // namespace
