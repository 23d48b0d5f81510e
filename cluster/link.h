// link.h - the messages of one run between the processes of a
// communicator, never waiting.
//
// A Link duplicates the caller's communicator (a collective call: every
// process makes its Link at once), so that no message of this run meets
// one of another, and sets it to return MPI's errors rather than abort.
// Send copies the words and starts a non-blocking send, Receive hands over
// the next message that has arrived, if any: the caller's loop never waits
// inside MPI, so it keeps watching its threads, its quit signals and its
// deadlines, and a process that has ended cannot hold it.
//
//     Link link(MPI_COMM_WORLD);
//     link.Send(0, Tag::kHello, words);
//     while (const std::optional<Message> m = link.Receive()) Serve(*m);
//     if (link.Broken()) ... a process of the run has gone
//
// Once an MPI call has failed the link is broken: it sends and receives
// nothing more. After a lost process, Abandon gives up what is still being
// sent, so that the destructor waits for nothing and calls MPI no more
// (the run ends at once). Otherwise the destructor waits a little for the
// last sends, which are short and leave at once, and frees the duplicate.
//
// Call it from the one thread that calls MPI (MPI_THREAD_FUNNELED).
#pragma once

#include "cluster/messages.h"

#include <cstdint>
#include <memory>
#include <mpi.h>
#include <optional>
#include <span>
#include <vector>

namespace cluster {

struct Message {
    int source = 0;
    Tag tag = Tag::kHello;
    std::span<const uint64_t> words;  // valid until the next Receive
};

class Link {
public:
    // Throws std::runtime_error when the communicator cannot be duplicated.
    explicit Link(MPI_Comm comm);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    int Rank() const { return FRank; }
    int Size() const { return FSize; }

    void Send(int to, Tag tag, std::span<const uint64_t> words);
    std::optional<Message> Receive();
    // Only a message of tag: the others wait for a Receive that takes
    // them.
    std::optional<Message> Receive(Tag tag);
    bool Broken() const { return FBroken; }
    void Abandon();

private:
    struct Outgoing {
        MPI_Request request = MPI_REQUEST_NULL;
        std::vector<uint64_t> words;
    };

    bool Check(int status);
    std::optional<Message> ReceiveTagged(int tag);
    Outgoing& FreeSlot();

    MPI_Comm FComm = MPI_COMM_NULL;
    int FRank = 0;
    int FSize = 1;
    bool FBroken = false;
    bool FAbandoned = false;
    // A slot is reused once its send has completed, so sending allocates
    // only while more sends are in flight than ever before.
    std::vector<std::unique_ptr<Outgoing>> FOutgoing;
    std::vector<uint64_t> FIncoming;
};

}  // namespace cluster
