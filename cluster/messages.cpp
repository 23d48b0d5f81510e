// messages.cpp - the words of each message.
#include "cluster/messages.h"

#include <cassert>
#include <cstring>

namespace cluster {

namespace {

constexpr size_t kReportHead = 2;  // point, n
constexpr size_t kReportWords = 3;
constexpr size_t kTotalsWords = 4;
// Reason, signal and point come before the totals, 3 + 4 = 7 words, so the failure text starts at
// word 7.
constexpr size_t kStopHead = 3 + kTotalsWords;

void AppendTotals(std::vector<uint64_t>& words, const error_rate::PointResult& totals)
{
    // The order must match TotalsAt; finished travels as 0 or 1.
    words.insert(words.end(), {totals.blocks, totals.bits, totals.errors, totals.finished});
}

error_rate::PointResult TotalsAt(std::span<const uint64_t> words)
{
    assert(words.size() >= kTotalsWords);
    return {words[0], words[1], words[2], words[3] != 0};
}

// The text's length, then its bytes in as many words as they fill.
void AppendText(std::vector<uint64_t>& words, std::string_view text)
{
    words.push_back(text.size());
    const size_t at = words.size();
    // Rounds up to whole words: 3 bytes take (3 + 7) / 8 = 1 word, 9 bytes take 2, and an empty
    // text none beyond its length. The zero fill gives the unused bytes of the last word a defined
    // value.
    words.resize(at + (text.size() + 7) / 8, 0);
    std::memcpy(words.data() + at, text.data(), text.size());
}

std::string TextAt(std::span<const uint64_t> words)
{
    assert(!words.empty());
    const size_t length = static_cast<size_t>(words[0]);
    // The length comes from the message itself, so it is checked against the words that follow
    // before that many bytes are copied.
    assert((length + 7) / 8 <= words.size() - 1);
    std::string text(length, '\0');
    std::memcpy(text.data(), words.data() + 1, length);
    return text;
}

}  // namespace

void EncodeReport(std::vector<uint64_t>& words, uint64_t point, std::span<const BlockReport> done)
{
    // Clearing keeps the capacity, so a caller that passes the same vector each time seldom
    // allocates.
    words.clear();
    words.push_back(point);
    words.push_back(done.size());
    for (const BlockReport& report : done)
        words.insert(words.end(), {report.block, report.result.bits, report.result.errors});
}

uint64_t ReportPoint(std::span<const uint64_t> words)
{
    assert(words.size() >= kReportHead);
    return words[0];
}

size_t ReportCount(std::span<const uint64_t> words)
{
    // The first test guards the read of words[1]; the second ties the count to the exact length,
    // so 3 results need 2 + 3 * 3 = 11 words.
    assert(words.size() >= kReportHead && words.size() == kReportHead + kReportWords * words[1]);
    return static_cast<size_t>(words[1]);
}

BlockReport ReportAt(std::span<const uint64_t> words, size_t i)
{
    assert(i < ReportCount(words));
    // Result 2 starts at word 2 + 3 * 2 = 8 and takes words 8 to 10: block, bits, errors.
    const uint64_t* at = words.data() + kReportHead + kReportWords * i;
    return {at[0], {at[1], at[2]}};
}

void EncodeDeal(std::vector<uint64_t>& words, uint64_t point, std::span<const BlockRun> runs)
{
    words.clear();
    words.push_back(point);
    words.push_back(runs.size());
    for (const BlockRun& run : runs)
        words.insert(words.end(), {run.first, run.count});
}

uint64_t DealPoint(std::span<const uint64_t> words)
{
    assert(words.size() >= 2);
    return words[0];
}

size_t DealCount(std::span<const uint64_t> words)
{
    // Two words of head and two a run: a deal of 3 runs is 8 words long.
    assert(words.size() >= 2 && words.size() == 2 + 2 * words[1]);
    return static_cast<size_t>(words[1]);
}

BlockRun DealAt(std::span<const uint64_t> words, size_t i)
{
    assert(i < DealCount(words));
    // Run 1 is words 4 and 5, its first block and its count.
    return {words[2 + 2 * i], words[3 + 2 * i]};
}

void EncodeDecided(std::vector<uint64_t>& words, const Decided& decided)
{
    // assign drops whatever the vector held, and the totals must be appended after the point,
    // where DecodeDecided looks for them.
    words.assign({decided.point});
    AppendTotals(words, decided.totals);
}

Decided DecodeDecided(std::span<const uint64_t> words)
{
    assert(words.size() == 1 + kTotalsWords);
    return {words[0], TotalsAt(words.subspan(1))};
}

void EncodeStop(std::vector<uint64_t>& words, const Stop& stop)
{
    // The signal is widened to a word here and narrowed back to int in DecodeStop, which gives the
    // same value.
    words.assign(
        {static_cast<uint64_t>(stop.reason), static_cast<uint64_t>(stop.signal), stop.point});
    AppendTotals(words, stop.totals);
    AppendText(words, stop.failure);
}

Stop DecodeStop(std::span<const uint64_t> words)
{
    // Strictly greater, as the text's length word is present even when the failure is empty: the
    // shortest stop has 8 words.
    assert(words.size() > kStopHead);
    Stop stop;
    // Any reason other than 0 is read as a failure.
    stop.reason = words[0] == 0 ? StopReason::kQuit : StopReason::kFailed;
    stop.signal = static_cast<int>(words[1]);
    stop.point = words[2];
    // This span runs on into the text, but TotalsAt reads only its first four words.
    stop.totals = TotalsAt(words.subspan(3));
    stop.failure = TextAt(words.subspan(kStopHead));
    return stop;
}

void EncodeWord(std::vector<uint64_t>& words, uint64_t value)
{
    words.assign({value});
}

uint64_t DecodeWord(std::span<const uint64_t> words)
{
    assert(words.size() == 1);
    return words[0];
}

void EncodeText(std::vector<uint64_t>& words, std::string_view text)
{
    words.clear();
    AppendText(words, text);
}

std::string DecodeText(std::span<const uint64_t> words)
{
    // The text starts at word 0 here, with its length, unlike in a stop, where it follows the
    // head.
    return TextAt(words);
}

}  // namespace cluster
