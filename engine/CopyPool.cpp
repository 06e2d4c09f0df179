#include "engine/CopyPool.h"

#include "engine/RsBackupList.h"
#include "engine/RsFileUtils.h"
#include "engine/platform/Platform.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace {

using namespace std::chrono_literals;

// As the platform layer's helper does it: a waiter looks at the stop flag this often, and a copy
// still under way half a second after the stop is left behind.
constexpr auto kStopPoll = 40ms;
constexpr auto kGrace = 500ms;
// The taker is woken when this many outcomes wait at the front, not for each: a wake-up per file
// cost a copy of 100,000 small files about a tenth of its processor time.
constexpr std::size_t kTakeBatch = 32;
// A copy thread takes up to this many copies into one directory at a time.
constexpr std::size_t kClaim = 8;

} // namespace

struct TCopyPool::TShared
{
    struct TSlot
    {
        TCopy copy;
        std::size_t directory = 0; // of the destination, hashed
        TOutcome outcome;
        bool started = false;
        bool ended = false;
        bool Waiting() const { return !started && !ended; }
    };

    // Everything below is guarded by mutex, but for what Cancelled reads.
    std::mutex mutex;
    std::condition_variable work;  // a copy to start, or the end
    std::condition_variable ended; // a copy or a thread has ended
    std::atomic<const std::atomic<bool>*> stopFlag = nullptr; // null once the pool has gone
    std::atomic<bool> gone = false;
    std::atomic<int> cancelReaders = 0; // inside Cancelled: the pool's end waits for them
    std::shared_ptr<std::atomic<uint64_t>> bytesDone;
    platform::CopyTarget target;
    // Every copy handed in and not yet taken, oldest first; front counts those taken.
    std::deque<TSlot> copies;
    uint64_t front = 0;
    uint64_t nextToStart = 0; // counted like front: no copy before it waits to begin
    std::size_t waitingCopies = 0; // handed in, neither begun nor ended
    std::vector<std::size_t> busyDirectories; // of the copies under way
    int threads = 0;
    int threadsRunning = 0;
    int copying = 0; // threads inside a copy, those left behind included
    // What the one waiting in WaitFor waits for (null: nobody waits): an ended copy wakes it only
    // when that holds.
    const std::function<bool()>* awaited = nullptr;
    bool abandoned = false;
    bool quit = false;

    bool StopRequested() const
    {
        const std::atomic<bool>* flag = stopFlag.load();
        return flag && flag->load(std::memory_order_relaxed);
    }
    // Asked between the chunks of every copy, so without the mutex the copy threads share. The
    // stop flag belongs to the caller and may go with the pool: the pool's end marks it gone, then
    // waits until nobody is still reading it.
    bool Cancelled()
    {
        cancelReaders.fetch_add(1);
        const bool cancelled = gone.load() || StopRequested();
        cancelReaders.fetch_sub(1);
        return cancelled;
    }
    TSlot& At(uint64_t position) { return copies[std::size_t(position - front)]; }
    void Begin(TSlot& slot)
    {
        slot.started = true;
        --waitingCopies;
    }
    void EndUnbegun(TSlot& slot)
    {
        slot.ended = true;
        --waitingCopies;
    }
    void NotifyIfAwaited()
    {
        if (awaited && (*awaited)())
            ended.notify_all();
    }

    // Whether the taker has enough to do: the oldest copy has ended, and so have the next few, or
    // the copy threads are about to run out of copies to begin (the taker hands in more as it takes),
    // or a stop or abandonment is under way (it must hear of every end).
    bool FrontReady() const
    {
        if (copies.empty() || !copies.front().ended)
            return false;
        if (abandoned || StopRequested() || waitingCopies <= std::size_t(threads))
            return true;
        std::size_t run = 1;
        while (run < copies.size() && run < kTakeBatch && copies[run].ended)
            ++run;
        return run == kTakeBatch || run == copies.size();
    }

    // Waits until done() holds. Once the stop flag is set, copies under way get half a second to
    // notice it; those that have not ended then (stuck in a file system that does not answer) are
    // left behind as stopped.
    void WaitFor(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done)
    {
        std::optional<std::chrono::steady_clock::time_point> deadline;
        while (!done()) {
            awaited = &done;
            ended.wait_for(lock, kStopPoll);
            awaited = nullptr;
            if (done())
                return;
            if (!deadline && StopRequested())
                deadline = std::chrono::steady_clock::now() + kGrace;
            if (deadline && std::chrono::steady_clock::now() >= *deadline) {
                for (TSlot& slot : copies) {
                    if (slot.started && !slot.ended) {
                        slot.outcome = {TEnd::Stopped, ReasonText(ECANCELED), false};
                        slot.ended = true;
                    }
                }
                return;
            }
        }
    }

    // The copy a free thread begins next: the oldest waiting one whose directory no other copy is
    // writing in, else the oldest waiting one. Creating and renaming entries locks a directory, so
    // copies into one directory mostly wait for each other; copies into different ones do not.
    uint64_t NextToBegin() const
    {
        for (uint64_t k = nextToStart; k < front + copies.size(); ++k) {
            const TSlot& slot = copies[std::size_t(k - front)];
            if (slot.Waiting()
                && std::find(busyDirectories.cbegin(), busyDirectories.cend(), slot.directory) == busyDirectories.cend())
                return k;
        }
        return nextToStart;
    }
    void SkipBegun()
    {
        while (nextToStart < front + copies.size() && !At(nextToStart).Waiting())
            ++nextToStart;
    }

    void Serve(const std::shared_ptr<TShared>& self);
};

namespace {

TCopyPool::TOutcome Failed(const QString& reason)
{
    return {TCopyPool::TEnd::Failed, reason, false};
}

// The steps of one copy. copy does the copy itself and leaves its error for this thread.
TCopyPool::TOutcome MakeCopy(const TCopyPool::TCopy& copy,
                             const std::function<platform::CopyResult(platform::CopyNotes&)>& copyFile)
{
    if (!copy.failure.isNull())
        return Failed(copy.failure);
    try {
        if (copy.makeWritable)
            MakeFileWritable(copy.destination);
        // Through a temporary file renamed into place: a failed or stopped copy leaves the old
        // backup as it was and no partial file.
        platform::CopyNotes notes;
        switch (copyFile(notes)) {
        case platform::CopyResult::Copied:
            return {TCopyPool::TEnd::Copied, QString(), notes.permissionsNotKept};
        case platform::CopyResult::Stopped:
            return {TCopyPool::TEnd::Stopped, ReasonText(platform::lastError().code), false};
        case platform::CopyResult::Failed:
            break;
        }
        return Failed(ReasonText(platform::lastError().code));
    } catch (const std::exception& e) {
        return Failed(ReasonOf(e));
    }
}

} // namespace

void TCopyPool::TShared::Serve(const std::shared_ptr<TShared>& self)
{
    // Asked between the chunks of a copy, on this thread; it never reads the stop flag once the
    // pool has gone.
    const std::function<bool()> cancelled = [self] { return self->Cancelled(); };
    std::unique_lock lock(mutex);
    std::vector<TCopy> claimed;
    std::vector<TOutcome> outcomes;
    // The one directory of the copies taken at once, opened once for all of them.
    platform::CopyDirectory heldDirectory;
    for (;;) {
        work.wait(lock, [this] { return quit || nextToStart < front + copies.size(); });
        if (quit)
            break;
        const uint64_t first = NextToBegin();
        // A copy whose turn comes after a stop is not begun: it would only be cut short.
        if (StopRequested()) {
            EndUnbegun(At(first));
            SkipBegun();
            NotifyIfAwaited();
            continue;
        }
        // The copies waiting next in the same directory come along, so that the pool is asked once
        // for several small files rather than once for each.
        const std::size_t directory = At(first).directory;
        claimed.clear();
        for (uint64_t k = first; k < front + copies.size() && claimed.size() < kClaim; ++k) {
            TSlot& slot = At(k);
            if (!slot.Waiting() || slot.directory != directory)
                break;
            Begin(slot);
            claimed.push_back(std::move(slot.copy));
        }
        SkipBegun();
        ++copying;
        busyDirectories.push_back(directory);
        const std::shared_ptr<std::atomic<uint64_t>> counter = bytesDone;
        lock.unlock();
        outcomes.clear();
        for (const TCopy& copy : claimed) {
            // Those after a stop are not begun (NotStarted).
            if (!outcomes.empty() && Cancelled()) {
                outcomes.emplace_back();
                continue;
            }
            outcomes.push_back(MakeCopy(copy, [&](platform::CopyNotes& notes) {
                return platform::copyFileOnThisThread(PathViewOf(copy.source), PathViewOf(copy.destination), cancelled,
                                                      &notes, counter.get(), &self->target, &heldDirectory);
            }));
        }
        heldDirectory.Clear();
        lock.lock();
        --copying;
        busyDirectories.erase(std::find(busyDirectories.begin(), busyDirectories.end(), directory));
        // Found again by their positions: others may have come and gone meanwhile. Those left
        // behind have their outcomes already, and may have been taken.
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            const uint64_t k = first + i;
            if (k >= front && !At(k).ended) {
                At(k).outcome = std::move(outcomes[i]);
                At(k).ended = true;
            }
        }
        NotifyIfAwaited();
    }
    --threadsRunning;
    ended.notify_all();
}

TCopyPool::TCopyPool(int threads, const std::atomic<bool>* stopFlag, std::shared_ptr<std::atomic<uint64_t>> bytesDone,
                     const platform::CopyTarget& target)
    : m_shared(std::make_shared<TShared>())
{
    m_shared->target = target;
    m_shared->stopFlag = stopFlag;
    m_shared->bytesDone = std::move(bytesDone);
    m_shared->threads = std::max(threads, 0);
    m_shared->threadsRunning = m_shared->threads;
    m_threads.reserve(std::size_t(m_shared->threadsRunning));
    for (int k = 0; k < threads; ++k)
        m_threads.emplace_back([shared = m_shared] { shared->Serve(shared); });
}

TCopyPool::~TCopyPool()
{
    Abandon();
    bool allEnded;
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->quit = true;
        m_shared->gone = true;
        m_shared->stopFlag = nullptr;
        m_shared->work.notify_all();
        // A copy left behind may be reading the stop flag right now; past this it never will.
        while (m_shared->cancelReaders.load() != 0)
            std::this_thread::yield();
        // Only a thread left behind in a copy is still busy: it sees the pool gone at its next
        // chunk, or whenever its file system lets it go. The others end at once.
        m_shared->ended.wait(lock, [&] { return m_shared->threadsRunning <= m_shared->copying; });
        allEnded = m_shared->threadsRunning == 0;
    }
    for (std::thread& thread : m_threads) {
        if (allEnded)
            thread.join();
        else
            thread.detach(); // it owns its share of what it touches
    }
}

void TCopyPool::Add(std::vector<TCopy> batch)
{
    if (batch.empty())
        return;
    {
        const std::lock_guard lock(m_shared->mutex);
        for (TCopy& copy : batch) {
            TShared::TSlot& slot = m_shared->copies.emplace_back();
            slot.directory =
                qHash(QStringView(copy.destination).first(std::max(copy.destination.lastIndexOf(u'/'), qsizetype(0))));
            slot.copy = std::move(copy);
            if (m_shared->abandoned) {
                slot.ended = true; // NotStarted
                m_shared->SkipBegun();
            } else {
                ++m_shared->waitingCopies;
            }
        }
    }
    m_shared->work.notify_all();
}

TCopyPool::TOutcome TCopyPool::TakeNext()
{
    TShared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    if (s.copies.empty())
        return {};
    TShared::TSlot& slot = s.copies.front();
    if (m_threads.empty()) {
        // The one-thread copy goes through the platform layer's own helper, which keeps a copy that
        // does not answer from holding a stopped run.
        if (!slot.ended && !s.abandoned && !s.StopRequested()) {
            lock.unlock();
            slot.outcome = MakeCopy(slot.copy, [&](platform::CopyNotes& notes) {
                return platform::copyFile(PathViewOf(slot.copy.source), PathViewOf(slot.copy.destination),
                                          s.stopFlag.load(), &notes, s.bytesDone, &s.target);
            });
            lock.lock();
        }
        if (slot.Waiting())
            s.EndUnbegun(slot);
    } else {
        s.WaitFor(lock, [&] { return s.FrontReady(); });
    }
    TOutcome outcome = std::move(s.copies.front().outcome);
    s.copies.pop_front();
    ++s.front;
    if (s.nextToStart < s.front)
        s.nextToStart = s.front;
    s.SkipBegun();
    return outcome;
}

void TCopyPool::Abandon()
{
    TShared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    s.abandoned = true;
    for (TShared::TSlot& slot : s.copies) {
        if (slot.Waiting())
            s.EndUnbegun(slot); // NotStarted
    }
    s.SkipBegun();
    s.WaitFor(lock, [&] {
        for (const TShared::TSlot& slot : s.copies) {
            if (!slot.ended)
                return false;
        }
        return true;
    });
}
