// link.cpp - non-blocking sends kept until done, and probed receives.
#include "cluster/link.h"

#include <cassert>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <thread>

namespace cluster {

namespace {

// How long the destructor lets the last sends leave.
constexpr std::chrono::milliseconds kLastSendsTime{400};

}  // namespace

Link::Link(MPI_Comm comm)
{
    // Assigned only to be asserted: MPI must already be running when a Link is made, as the Link
    // neither starts nor finalizes it.
    int initialised = 0;
    MPI_Initialized(&initialised);
    assert(initialised);
    if (MPI_Comm_dup(comm, &FComm) != MPI_SUCCESS)
        throw std::runtime_error("cannot duplicate the run's communicator");
    // The errors-return handler is set on the duplicate alone, so the caller's communicator keeps
    // its own.
    if (MPI_Comm_set_errhandler(FComm, MPI_ERRORS_RETURN) != MPI_SUCCESS
        || MPI_Comm_rank(FComm, &FRank) != MPI_SUCCESS
        || MPI_Comm_size(FComm, &FSize) != MPI_SUCCESS) {
        // A throwing constructor runs no destructor, so the duplicate has to be freed here.
        MPI_Comm_free(&FComm);
        throw std::runtime_error("cannot set up the run's communicator");
    }
}

Link::~Link()
{
    if (FAbandoned || FBroken)
        return;
    // One deadline covers all the slots together, so the wait doesn't grow with the number of
    // sends still in flight.
    const auto deadline = std::chrono::steady_clock::now() + kLastSendsTime;
    for (const std::unique_ptr<Outgoing>& slot : FOutgoing) {
        int done = 0;
        // A slot whose request is already MPI_REQUEST_NULL tests as done at once, so idle slots
        // cost no sleep.
        while (!FBroken && Check(MPI_Test(&slot->request, &done, MPI_STATUS_IGNORE)) && !done) {
            if (std::chrono::steady_clock::now() > deadline) {
                Abandon();
                return;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    if (!FBroken)
        MPI_Comm_free(&FComm);
}

void Link::Send(int to, Tag tag, std::span<const uint64_t> words)
{
    assert(to >= 0 && to < FSize && to != FRank);
    assert(words.size() <= size_t(INT_MAX));
    if (FBroken || FAbandoned)
        return;
    Outgoing& slot = FreeSlot();
    // FreeSlot tests old requests and can itself break the link, so this is checked again before
    // anything is sent.
    if (FBroken)
        return;
    // MPI reads the buffer until the send completes, so the words are copied into the slot and the
    // caller may reuse its own vector at once.
    slot.words.assign(words.begin(), words.end());
    Check(MPI_Isend(slot.words.data(), static_cast<int>(slot.words.size()), MPI_UINT64_T, to,
        static_cast<int>(tag), FComm, &slot.request));
}

std::optional<Message> Link::Receive()
{
    return ReceiveTagged(MPI_ANY_TAG);
}

std::optional<Message> Link::Receive(Tag tag)
{
    return ReceiveTagged(static_cast<int>(tag));
}

std::optional<Message> Link::ReceiveTagged(int tag)
{
    if (FBroken || FAbandoned)
        return std::nullopt;
    // Testing completes finished sends and sets their requests to MPI_REQUEST_NULL, which frees
    // those slots for FreeSlot and lets a failed send show up even in a loop that only receives.
    for (const std::unique_ptr<Outgoing>& slot : FOutgoing) {
        int done = 0;
        if (slot->request != MPI_REQUEST_NULL
            && !Check(MPI_Test(&slot->request, &done, MPI_STATUS_IGNORE)))
            return std::nullopt;
    }
    int arrived = 0;
    MPI_Status status{};
    if (!Check(MPI_Iprobe(MPI_ANY_SOURCE, tag, FComm, &arrived, &status)) || !arrived)
        return std::nullopt;
    int count = 0;
    // The count is negative (MPI_UNDEFINED) when the message isn't a whole number of 64-bit words;
    // the link is then treated as broken.
    if (!Check(MPI_Get_count(&status, MPI_UINT64_T, &count)) || count < 0) {
        FBroken = true;
        return std::nullopt;
    }
    FIncoming.resize(static_cast<size_t>(count));
    // Receiving by the probed source and tag, not by the wildcards, takes the very message whose
    // length sized the buffer.
    if (!Check(MPI_Recv(FIncoming.data(), count, MPI_UINT64_T, status.MPI_SOURCE, status.MPI_TAG,
            FComm, MPI_STATUS_IGNORE)))
        return std::nullopt;
    return Message{status.MPI_SOURCE, static_cast<Tag>(status.MPI_TAG), FIncoming};
}

void Link::Abandon()
{
    // Buffers of sends still in flight must outlive them: they are given
    // up with the process, which ends now.
    for (std::unique_ptr<Outgoing>& slot : FOutgoing)
        if (slot->request != MPI_REQUEST_NULL)
            static_cast<void>(slot.release());
    // Released slots leave null pointers in FOutgoing; this flag makes Send, ReceiveTagged and the
    // destructor return before they touch one.
    FAbandoned = true;
}

bool Link::Check(int status)
{
    // The failure sticks: after one error this returns false even for a call that succeeded, so a
    // true result means the link is still usable.
    if (status != MPI_SUCCESS)
        FBroken = true;
    return !FBroken;
}

Link::Outgoing& Link::FreeSlot()
{
    for (const std::unique_ptr<Outgoing>& slot : FOutgoing) {
        int done = 0;
        if (slot->request == MPI_REQUEST_NULL
            || (Check(MPI_Test(&slot->request, &done, MPI_STATUS_IGNORE)) && done))
            return *slot;
    }
    // Each slot is allocated on its own, so its request and words stay at the same address when
    // FOutgoing grows while MPI is using them.
    return *FOutgoing.emplace_back(std::make_unique<Outgoing>());
}

}  // namespace cluster
