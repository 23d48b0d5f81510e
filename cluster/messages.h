// messages.h - what the processes of a run say to one another, as words,
// and the pace of the exchange.
//
// Rank 0 folds the blocks of a point; every other rank simulates the blocks
// rank 0 deals it. Every message is an array of 64-bit words under one tag:
//
//   to rank 0                          from rank 0
//   kHello    threads                  kDeal     point, n, n x (first,
//   kReport   point, n, n x (block,              count)
//             bits, errors)            kDecided  point, totals
//   kQuit     signal                   kStop     reason, signal, point,
//   kFailed   text                               totals, text
//   kStopped  (nothing)                (totals: blocks, bits, errors,
//                                       finished; text: length, bytes)
//
// A rank says hello once with its thread count, then for each point a
// report with no results (it is ready), and reports as its blocks finish;
// rank 0 deals it runs of blocks so that it holds kHeldPerThread blocks a
// thread (running, waiting, or done and not yet reported), and tells every
// rank a point's totals once the rule has decided it. A rank that notes a
// quit signal says kQuit, one whose simulators fail says kFailed; rank 0
// then sends kStop to all and every rank answers kStopped. Messages of an
// earlier point are ignored.
//
//     std::vector<uint64_t> words;
//     EncodeDeal(words, point, runs);
//     link.Send(rank, Tag::kDeal, words);
//     ... for (size_t i = 0; i < DealCount(message.words); ++i) DealAt(message.words, i) ...
//
// The decoders take the words of a message of their tag from a rank of the
// run; a shorter message is a programmer error.
//
// Plain C++, no MPI: the words are what the link (link.h) carries.
#pragma once

#include "error_rate/experiment.h"
#include "error_rate/ordered_accumulator.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cluster {

enum class Tag : int {
    kHello = 1,
    kReport,
    kQuit,
    kFailed,
    kStopped,
    kDeal,
    kDecided,
    kStop,
};

// Blocks a rank holds a thread: its running block, and fifteen more dealt
// ahead, so that its threads do not run dry while a report and the deal it
// brings are on their way, however late the processes' loops look
// (kPollInterval each, and on a machine whose every processor is busy a
// woken thread may wait some milliseconds for one). Blocks dealt and not
// started when a point is decided are dropped, not computed; what a deeper
// hand would cost is a slow rank's queue holding back the fold's front.
inline constexpr uint64_t kHeldPerThread = 16;
// Results a report, a thread: a quarter of a rank's hand, so that a rank
// and rank 0 exchange two messages for every four blocks a thread, and the
// loops are woken no more than that.
inline constexpr uint64_t kReportedPerThread = kHeldPerThread / 4;
// The fold's window, in blocks a thread of the whole run: four times what
// the ranks hold, so that a rank slower than the others (a busy machine of
// a cluster) holds up the dealing only when it is four times slower.
inline constexpr uint64_t kWindowPerThread = 4 * kHeldPerThread;
// How often a process's communication loop looks for messages; between
// looks it sleeps, woken early by its own threads when they have results
// to send or have ended. A wake costs some 30 us of processor in this
// virtual machine (a few on bare metal): 3 % of one core a process.
inline constexpr std::chrono::milliseconds kPollInterval{1};
// While a point starts, the loops look ten times as often: rank 0 until
// every rank is ready, a rank until its first blocks have come.
inline constexpr std::chrono::microseconds kStartPollInterval{100};
// Until every rank is ready (the first to be waits at most this long for
// the others), a rank is dealt a block a thread alone, so that a short
// point is spread over all the ranks rather than over the first ready.
inline constexpr std::chrono::milliseconds kReadyGrace{2};
// After a quit, how long rank 0 waits for every rank's kStopped, and a rank
// for rank 0's kStop, before taking a silent process for one that ended.
// Open MPI's mpirun sends SIGTERM to every process of a job when one
// dies, or when it gets SIGINT, SIGTERM or SIGHUP itself, and SIGKILL one
// second later (odls_base_sigkill_timeout); both times lie within it.
inline constexpr std::chrono::milliseconds kStopAnswerTime{400};
inline constexpr std::chrono::milliseconds kStopWaitTime{600};

struct BlockReport {
    uint64_t block = 0;
    error_rate::BlockResult result;
};

// Blocks first .. first + count - 1.
struct BlockRun {
    uint64_t first = 0;
    uint64_t count = 0;
};

struct Decided {
    uint64_t point = 0;
    error_rate::PointResult totals;
};

enum class StopReason : uint64_t {
    kQuit = 0,
    kFailed = 1,
};

struct Stop {
    StopReason reason = StopReason::kQuit;
    int signal = 0;
    uint64_t point = 0;
    error_rate::PointResult totals;
    std::string failure;
};

// The report's results are those of point, in the order given.
void EncodeReport(std::vector<uint64_t>& words, uint64_t point, std::span<const BlockReport> done);
uint64_t ReportPoint(std::span<const uint64_t> words);
size_t ReportCount(std::span<const uint64_t> words);
BlockReport ReportAt(std::span<const uint64_t> words, size_t i);

void EncodeDeal(std::vector<uint64_t>& words, uint64_t point, std::span<const BlockRun> runs);
uint64_t DealPoint(std::span<const uint64_t> words);
size_t DealCount(std::span<const uint64_t> words);
BlockRun DealAt(std::span<const uint64_t> words, size_t i);

void EncodeDecided(std::vector<uint64_t>& words, const Decided& decided);
Decided DecodeDecided(std::span<const uint64_t> words);

void EncodeStop(std::vector<uint64_t>& words, const Stop& stop);
Stop DecodeStop(std::span<const uint64_t> words);

// kHello's threads, kQuit's signal: one word.
void EncodeWord(std::vector<uint64_t>& words, uint64_t value);
uint64_t DecodeWord(std::span<const uint64_t> words);

// kFailed's text.
void EncodeText(std::vector<uint64_t>& words, std::string_view text);
std::string DecodeText(std::span<const uint64_t> words);

}  // namespace cluster
