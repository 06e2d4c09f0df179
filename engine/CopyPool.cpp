#include "engine/CopyPool.h"

#include "engine/RsBackupList.h"
#include "engine/RsFileUtils.h"
#include "engine/platform/Platform.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

TCopyPool::TCopyPool(int threads, const std::atomic<bool>* stopFlag, std::shared_ptr<std::atomic<uint64_t>> bytesDone)
    : m_stopFlag(stopFlag)
    , m_bytesDone(std::move(bytesDone))
{
    m_threads.reserve(std::size_t(std::max(threads, 0)));
    for (int k = 0; k < threads; ++k)
        m_threads.emplace_back([this] { Serve(); });
}

TCopyPool::~TCopyPool()
{
    Abandon();
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void TCopyPool::Add(TCopy copy)
{
    {
        const std::lock_guard lock(m_mutex);
        TSlot& slot = m_slots.emplace_back();
        slot.copy = std::move(copy);
        if (m_abandoned) {
            slot.ended = true; // NotStarted
            m_nextToStart = m_front + m_slots.size();
        }
    }
    m_work.notify_one();
}

TCopyPool::TOutcome TCopyPool::TakeNext()
{
    std::unique_lock lock(m_mutex);
    if (m_slots.empty())
        return {};
    if (m_threads.empty()) {
        TSlot& slot = m_slots.front();
        if (!slot.ended && !m_abandoned && !StopRequested()) {
            lock.unlock();
            slot.outcome = Copy(slot.copy, m_stopFlag, m_bytesDone);
            lock.lock();
        }
        slot.ended = true;
    } else {
        m_ended.wait(lock, [this] { return m_slots.front().ended; });
    }
    TOutcome outcome = std::move(m_slots.front().outcome);
    m_slots.pop_front();
    ++m_front;
    if (m_nextToStart < m_front)
        m_nextToStart = m_front;
    return outcome;
}

void TCopyPool::Abandon()
{
    std::unique_lock lock(m_mutex);
    m_abandoned = true;
    for (uint64_t k = m_nextToStart; k < m_front + m_slots.size(); ++k)
        m_slots[std::size_t(k - m_front)].ended = true; // NotStarted
    m_nextToStart = m_front + m_slots.size();
    m_ended.wait(lock, [this] { return m_underWay == 0; });
    m_ended.notify_all();
}

void TCopyPool::Serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_quit || m_nextToStart < m_front + m_slots.size(); });
        if (m_quit)
            return;
        const uint64_t mine = m_nextToStart++;
        TSlot& slot = m_slots[std::size_t(mine - m_front)];
        // A copy whose turn comes after a stop is not begun: it would only be cut short.
        if (StopRequested()) {
            slot.ended = true;
            m_ended.notify_all();
            continue;
        }
        slot.started = true;
        ++m_underWay;
        const TCopy copy = std::move(slot.copy);
        lock.unlock();
        TOutcome outcome = Copy(copy, m_stopFlag, m_bytesDone);
        lock.lock();
        // Found again: a slot is not taken before it has ended, but others may have come and gone.
        TSlot& done = m_slots[std::size_t(mine - m_front)];
        done.outcome = std::move(outcome);
        done.ended = true;
        --m_underWay;
        m_ended.notify_all();
    }
}

TCopyPool::TOutcome TCopyPool::Copy(const TCopy& copy, const std::atomic<bool>* stopFlag,
                                    const std::shared_ptr<std::atomic<uint64_t>>& bytesDone)
{
    TOutcome outcome;
    if (!copy.failure.isNull()) {
        outcome.end = TEnd::Failed;
        outcome.reason = copy.failure;
        return outcome;
    }
    try {
        if (copy.makeWritable)
            MakeFileWritable(copy.destination);
        // Through a temporary file renamed into place: a failed or stopped copy leaves the old
        // backup as it was and no partial file.
        platform::CopyNotes notes;
        const platform::CopyResult result =
            platform::copyFile(PathViewOf(copy.source), PathViewOf(copy.destination), stopFlag, &notes, bytesDone);
        if (result == platform::CopyResult::Copied) {
            outcome.end = TEnd::Copied;
            outcome.permissionsNotKept = notes.permissionsNotKept;
        } else {
            // The reason is this thread's: the platform layer keeps the last error per thread.
            outcome.end = result == platform::CopyResult::Stopped ? TEnd::Stopped : TEnd::Failed;
            outcome.reason = ReasonText(platform::lastError().code);
        }
    } catch (const std::exception& e) {
        outcome.end = TEnd::Failed;
        outcome.reason = ReasonOf(e);
    }
    return outcome;
}
