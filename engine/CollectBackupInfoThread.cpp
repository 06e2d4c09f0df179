/*
 * Works out, from a source and a destination scan, which directories and files a backup task must
 * create, re-attribute, replace, overwrite or delete, and can also digest the files it will copy.
 * Execute reports the scans' findings, learns the destination's traits and hands five collection
 * passes to RunPhases. Each pass appends indices through Append into a pending batch. Flush hands
 * that batch, any digests and the log lines over to the shared index lists. Paths in m_dstBlocked,
 * and everything below them, get no plan. A stop ends the current pass, and what was appended so
 * far is still flushed.
 */
#include "engine/CollectBackupInfoThread.h"

#include "app/Lang.h"
#include "app/LangExtra.h"
#include "engine/EscapeForLog.h"
#include "engine/RsFileUtils.h"
#include "model/RsTaskList.h"

#include <exception>

TCollectBackupInfoThread::TCollectBackupInfoThread(TRsBackupList* srcList, TRsBackupList* dstList,
                                                   TRsTaskList* list, int index, TBackupIndexLists* indexLists,
                                                   TRsLogList* logList, const TBreakFunction& checkBreakFlag)
    : TTaskWorker(srcList, dstList, list, index, logList, checkBreakFlag)
    , FIndexLists(indexLists)
{
}

TCollectBackupInfoThread::~TCollectBackupInfoThread()
{
    StopThread();
}

void TCollectBackupInfoThread::Execute()
{
    ReportScanFindings();
    // Learned once here; DirAttributesDiffer and CompareCopyTime read these traits for every item
    // compared.
    m_dstTraits = LearnDestinationTraits(*FDstList);
    RunPhases({[this] { CollectInfoDirCopy(); }, [this] { CollectInfoDirDelete(); },
               [this] { CollectInfoFileCopy(); }, [this] { CollectInfoFileDelete(); },
               [this] { CollectInfoFileVerify(); }});
    // What was appended so far reaches the lists, also after a stop.
    Flush();
}

void TCollectBackupInfoThread::Append(Target target, qint32 index)
{
    // m_pendingIndices keeps every target in append order for Flush. The two file copy lists are
    // also kept apart and are never cleared by Flush, so the verify pass can still walk them after
    // their batches have gone out.
    m_pendingIndices.append({target, index});
    if (target == Target::FileNew)
        m_fileNew.append(index);
    else if (target == Target::FileOverwrite)
        m_fileOverwrite.append(index);
}

void TCollectBackupInfoThread::Flush()
{
    // With nothing pending, only the log lines go out.
    if (m_pendingIndices.isEmpty() && m_pendingDigests.isEmpty()) {
        FlushLogLines();
        return;
    }
    // The lambda moves each pending index to the list its target names, then stores each digest on
    // its source item.
    FlushLogLines([this] {
        for (const auto& [target, index] : std::as_const(m_pendingIndices)) {
            switch (target) {
            case Target::DirAttrib: FIndexLists->DirAttribIndexList.append(index); break;
            case Target::DirNew: FIndexLists->DirNewIndexList.append(index); break;
            case Target::DirDelete: FIndexLists->DirDeleteIndexList.append(index); break;
            case Target::FileNew: FIndexLists->FileNewIndexList.append(index); break;
            case Target::FileOverwrite: FIndexLists->FileOverwriteIndexList.append(index); break;
            case Target::FileDelete: FIndexLists->FileDeleteIndexList.append(index); break;
            case Target::DirLinkReplace: FIndexLists->DirLinkReplaceIndexList.append(index); break;
            }
        }
        for (const auto& [index, digest] : std::as_const(m_pendingDigests))
            FSrcList->Items(index).SetMD5(digest);
    });
    // Cleared after the hand-over, so the next Flush does not append the same indices again.
    m_pendingIndices.clear();
    m_pendingDigests.clear();
}

void TCollectBackupInfoThread::FlushIfDue()
{
    // For example, a tree with 10000 new directories flushes at the 4096th and the 8192nd append,
    // then the rest at the end of the pass. FlushDue can also cause an earlier flush.
    constexpr qsizetype kBatch = 4096;
    if (m_pendingIndices.size() >= kBatch || m_pendingDigests.size() >= kBatch || FlushDue())
        Flush();
}

bool TCollectBackupInfoThread::EndPhase(std::initializer_list<const QString*> labels)
{
    // On a stop the pass writes no summary line and returns false, but the lists still get what
    // was appended.
    if (IsStopping()) {
        Terminate();
        Flush(); // the lists keep what was appended so far
        return false;
    }
    // One summary line per label, each built through MsgInfoCollectedItemInfo.
    for (const QString* label : labels)
        AddLogLine(FormatLangText(MsgInfoCollectedItemInfo, *label), false);
    Flush();
    return true;
}

void TCollectBackupInfoThread::ReportScanFindings()
{
    for (const TRsBackupList* list : {FSrcList, FDstList}) {
        for (const auto& [line, isError] : list->Findings.lines)
            AddLogLine(line, true, isError);
    }
    // The blocked set starts as the destination paths its scan could not list. CollectInfoDirCopy
    // adds to it.
    m_dstBlocked = FDstList->Findings.unlistedPaths;
    Flush();
}

void TCollectBackupInfoThread::CollectInfoDirCopy()
{
    const TRsDirList& src = FSrcList->DirList;
    const TRsDirList& dst = FDstList->DirList;
    for (int i = 0; i < src.Count(); ++i) {
        // DirList has every parent before its children, so a blocked parent is known by now.
        if (IsAtOrBelow(m_dstBlocked, src.Path(i)))
            continue;
        const int j = dst.IndexOf(src.Path(i));
        // The destination has a link where the source has a directory.
        if (j >= 0 && dst.IsLink(j)) {
            // Where the source has a directory the destination has a link: writing below it would
            // write wherever it points. A mirror replaces the link itself by a directory; otherwise
            // nothing goes there.
            if (m_mirroring) {
                Append(Target::DirLinkReplace, i);
                Append(Target::DirNew, i);
            } else {
                AddLogLine(FormatLangText(LogDirErrorLink, EscapeForLog(src[i])), true, true);
                // Blocking the path here makes later directories and the file copy pass skip
                // everything below it.
                m_dstBlocked.insert(src[i]);
            }
        } else if (j < 0)
            Append(Target::DirNew, i);
        else if (DirAttributesDiffer(src.Attribute(i), dst.Attribute(j), m_dstTraits))
            Append(Target::DirAttrib, i);
        FlushIfDue();
        if (IsStopping())
            break;
    }
    EndPhase({&MsgDirAttrib, &MsgDirNew});
}

void TCollectBackupInfoThread::CollectInfoDirDelete()
{
    if (!m_mirroring)
        return;
    const TRsDirList& src = FSrcList->DirList;
    const TRsDirList& dst = FDstList->DirList;
    const QSet<QString>& unlisted = FSrcList->Findings.unlistedPaths;
    for (int j = 0; j < dst.Count(); ++j) {
        // Below what the source scan could not see, nothing is known to be missing.
        if (src.IndexOf(dst.Path(j)) < 0 && !IsAtOrBelow(unlisted, dst.Path(j)))
            Append(Target::DirDelete, j);
        FlushIfDue();
        if (IsStopping())
            break;
    }
    EndPhase({&MsgDirDelete});
}

void TCollectBackupInfoThread::CollectInfoFileCopy()
{
    for (int i = 0; i < FSrcList->Count(); ++i) {
        const TRsBackupItem s = FSrcList->Items(i);
        // The path is made only where something is blocked: most runs block nothing.
        if (!m_dstBlocked.isEmpty() && IsAtOrBelow(m_dstBlocked, s.RelativePath()))
            continue;
        // A negative index means the file is new to the destination.
        const int j = FDstList->IndexOfRelativePath(s);
        if (j < 0) {
            Append(Target::FileNew, i);
        } else {
            const int copyAge = CompareCopyTime(DateTimeToMilliseconds(s.TimeStamp()),
                                                DateTimeToMilliseconds(FDstList->Items(j).TimeStamp()),
                                                m_dstTraits.times);
            // A negative copyAge always overwrites. A positive one overwrites only in a mirror.
            // Zero leaves the file alone.
            if (copyAge < 0 || (copyAge > 0 && m_mirroring))
                Append(Target::FileOverwrite, i);
        }
        FlushIfDue();
        if (IsStopping())
            break;
    }
    EndPhase({&MsgFileNew, &MsgFileOverwrite});
}

void TCollectBackupInfoThread::CollectInfoFileDelete()
{
    if (!m_mirroring)
        return;
    const QSet<QString>& unlisted = FSrcList->Findings.unlistedPaths;
    for (int j = 0; j < FDstList->Count(); ++j) {
        const TRsBackupItem t = FDstList->Items(j);
        // A file that exists only on the destination is deleted, unless the source scan could not
        // see where it lies.
        if (FSrcList->IndexOfRelativePath(t) < 0 && !IsAtOrBelow(unlisted, t.RelativePath()))
            Append(Target::FileDelete, j);
        FlushIfDue();
        if (IsStopping())
            break;
    }
    EndPhase({&MsgFileDelete});
}

void TCollectBackupInfoThread::CollectInfoFileVerify()
{
    if (!m_verifying)
        return;
    // Both copy lists are final now; the worker's own copies of them are walked.
    qint64 bytes = 0;
    for (const QList<qint32>* indices : {&m_fileNew, &m_fileOverwrite}) {
        for (const qint32 i : *indices)
            bytes += FSrcList->Items(i).Size();
    }
    // The totals are stored before any digest is taken, so progress has its full size from the
    // start.
    m_digestBytes.store(bytes, std::memory_order_relaxed);
    m_digestFiles.store(m_fileNew.size() + m_fileOverwrite.size(), std::memory_order_relaxed);
    const bool completed = DigestFiles(
        {&m_fileNew, &m_fileOverwrite}, [this](qint32 i) { return FSrcList->Items(i).FileName(); },
        [this](qint32 i, const QString&, const TMD5Digest& digest) {
            // The digest waits in the batch and reaches the source item only at the next Flush.
            m_pendingDigests.append({i, digest});
            ItemDone();
        },
        [this](qint32, const QString& fileName, const QString& reason) {
            AddLogLine(LogFileErrorMisc + u' ' + EscapeForLog(fileName) + u' ' + reason, true, true);
            ItemDone();
        });
    // An interrupted digest is not stored, and the phase ends without lines.
    if (completed)
        EndPhase({&MsgFileVerify});
}
