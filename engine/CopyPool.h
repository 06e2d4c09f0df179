#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Copies files on a few threads of its own and gives back what became of each copy in the order the
// copies were handed in, so that a run's lines keep the order of its listing whatever finishes
// first. With no thread of its own it makes each copy on the calling thread when its outcome is
// taken: the one-thread copy, step for step.
//
// The threads touch nothing but the copies handed to them: paths, the stop flag, the byte counter.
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
        Stopped, // cut short by the stop: nothing of it is left
    };

    struct TOutcome
    {
        TEnd end = TEnd::NotStarted;
        QString reason; // "(text)", taken on the thread where the step failed
        bool permissionsNotKept = false;
    };

    // threads 0: every copy is made on the calling thread, in TakeNext. stopFlag (may be null) ends
    // copies under way at once and starts no new one. bytesDone (may be null) grows as copies go.
    TCopyPool(int threads, const std::atomic<bool>* stopFlag, std::shared_ptr<std::atomic<uint64_t>> bytesDone);
    // Abandon, then the threads end.
    ~TCopyPool();
    TCopyPool(const TCopyPool&) = delete;
    TCopyPool& operator=(const TCopyPool&) = delete;

    void Add(TCopy copy);
    // The outcome of the oldest copy not yet taken; waits for it.
    TOutcome TakeNext();
    // No further copy starts; waits until those under way have ended. Their outcomes, and
    // NotStarted for the others, are still taken in order.
    void Abandon();

    // The steps of one copy, on whichever thread calls it.
    static TOutcome Copy(const TCopy& copy, const std::atomic<bool>* stopFlag,
                         const std::shared_ptr<std::atomic<uint64_t>>& bytesDone);

private:
    struct TSlot
    {
        TCopy copy;
        TOutcome outcome;
        bool started = false;
        bool ended = false;
    };

    void Serve();
    bool StopRequested() const { return m_stopFlag && m_stopFlag->load(std::memory_order_relaxed); }

    const std::atomic<bool>* m_stopFlag;
    std::shared_ptr<std::atomic<uint64_t>> m_bytesDone;
    std::mutex m_mutex;
    std::condition_variable m_work;  // a copy to start, or the end
    std::condition_variable m_ended; // a copy has ended
    // Every copy handed in and not yet taken, oldest first; m_front is the number of those taken.
    std::deque<TSlot> m_slots;
    uint64_t m_front = 0;
    uint64_t m_nextToStart = 0; // counted like m_front
    int m_underWay = 0;
    bool m_abandoned = false;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};
