#pragma once

#include "engine/platform/Platform.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// Copies files on a few threads of its own and gives back what became of each copy in the order the
// copies were handed in, so that a run's lines keep the order of its listing whatever finishes
// first. With no thread of its own it makes each copy on the calling thread when its outcome is
// taken: the one-thread copy, step for step.
//
// The copy threads make their copies themselves, not through the platform layer's helper thread
// (handing every small file to a helper and back cost about a fifth of the processor time of a
// first copy). They are what the helper was: a copy whose file system stops answering is left
// behind half a second after the stop, so it cannot hold a stopped run; the threads share nothing
// with the caller but what they own together with the pool (paths, outcomes, the byte counter).
class TCopyPool
{
public:
    struct TCopy
    {
        QString source;
        QString destination;
        // An overwrite: a read-only destination is made writable first.
        bool makeWritable = false;
        // Set when a step before the copy failed: the copy is not made and fails with this reason
        // when its turn comes, so that it is reported (or not, after a stop) like any other.
        QString failure;
    };

    enum class TEnd : uint8_t {
        NotStarted, // dropped by Abandon, or its turn came after a stop: nothing happened
        Copied,
        Failed,  // reason says why
        Stopped, // cut short by the stop (or left behind after it): nothing of it is left
    };

    struct TOutcome
    {
        TEnd end = TEnd::NotStarted;
        QString reason; // "(text)", taken on the thread where the step failed
        bool permissionsNotKept = false;
    };

    // threads 0: every copy is made on the calling thread, in TakeNext. stopFlag (may be null) ends
    // copies under way at once and starts no new one; it must outlive the pool. bytesDone (may be
    // null) grows as copies go.
    // target: what the destination's file system keeps (see platform::copyFile).
    TCopyPool(int threads, const std::atomic<bool>* stopFlag, std::shared_ptr<std::atomic<uint64_t>> bytesDone,
              const platform::CopyTarget& target = {});
    // Abandon, then the threads end (a thread still in a copy that does not answer is left behind).
    ~TCopyPool();
    TCopyPool(const TCopyPool&) = delete;
    TCopyPool& operator=(const TCopyPool&) = delete;

    // Hands in copies, in order (a few at a time: each hand-in wakes the copy threads).
    void Add(std::vector<TCopy> batch);
    // The outcome of the oldest copy not yet taken; waits for it (after a stop, no longer than the
    // copy takes to notice, or half a second for one that does not answer).
    TOutcome TakeNext();
    // No further copy starts; waits until those under way have ended, as TakeNext does. Their
    // outcomes, and NotStarted for the others, are still taken in order.
    void Abandon();

private:
    struct TShared;
    std::shared_ptr<TShared> m_shared;
    std::vector<std::thread> m_threads;
};
