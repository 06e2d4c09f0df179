#include "engine/CopyConcurrency.h"

#include "engine/RsBackupList.h"

#include <QThread>

#include <algorithm>

namespace {

// Measured on a 2-core virtual machine (ext4 on a virtual disk, bench/README.md "Copies in
// parallel"): against `cp -a`, 100,000 small files took 1.24 on one thread and 0.72-0.78 on two to six,
// with no clear best among those; 8 x 128 MiB took 0.87 on one and 0.79 on four. The copies wait on
// the file system (creating, renaming, flushing), not on the processor, so a few per processor keep
// both busy; more only add threads that wait on the same directory locks and journal.
constexpr int kThreadsPerProcessor = 2;
constexpr int kMostThreads = 8;
// On a rotating disk, a file that takes more than a few reads of the kernel's read-ahead is copied
// alone: two long reads side by side make the head go back and forth between them.
constexpr qint64 kAloneOnRotatingDisk = 1 << 20;

} // namespace

TCopyConcurrency CopyConcurrencyFor(const platform::StorageKind& source, const platform::StorageKind& destination,
                                    int processors)
{
    TCopyConcurrency result;
    // A share or a FUSE driver: one copy at a time, as before. Many of them serve one request after
    // another anyway, what lies behind them (a link, a server's disk) cannot be seen from here, and
    // every copy stuck in one that stops answering is another thread left behind after a stop.
    if (source.remote || destination.remote)
        return result;
    result.threads = std::clamp(kThreadsPerProcessor * std::max(processors, 1), 2, kMostThreads);
    if (source.rotational || destination.rotational)
        result.aloneFromBytes = kAloneOnRotatingDisk;
    return result;
}

TCopyConcurrency ChooseCopyConcurrency(const QString& sourceBase, const QString& destinationBase)
{
    return CopyConcurrencyFor(platform::describeStorage(PathViewOf(sourceBase)),
                              platform::describeStorage(PathViewOf(destinationBase)), QThread::idealThreadCount());
}
