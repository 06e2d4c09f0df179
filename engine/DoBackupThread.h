#pragma once

#include "engine/BackupIndexLists.h"
#include "engine/CopyConcurrency.h"
#include "engine/CopyPool.h"
#include "engine/RsBackupList.h"
#include "engine/TaskWorker.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class TRsTaskList;

// Carries out what the collection decided for one task: directory attributes, new directories, new
// and outdated files, verification, deletions; one log line per item. A test changes nothing and
// writes the success lines a run would write, without verification.
class TDoBackupThread final : public TTaskWorker
{
    Q_OBJECT

public:
    // Not started here, nor freed when it ends. stopFlag is the run's stop flag itself (may be null):
    // a long copy tests it between chunks, so a stop ends it at once. copyConcurrency: how many
    // files are copied at once (one thread: one after another on the worker's own thread); unset,
    // the storage of both trees decides (ChooseCopyConcurrency).
    TDoBackupThread(TRsBackupList* srcList, TRsBackupList* dstList, TRsTaskList* list, int index,
                    const TBackupIndexLists* indexLists, TRsLogList* logList,
                    const TBreakFunction& checkBreakFlag, const std::atomic<bool>* stopFlag, bool isTesting,
                    std::optional<TCopyConcurrency> copyConcurrency = std::nullopt);
    ~TDoBackupThread() override;

    // What the destination's file system keeps, as the collection learnt it (before the start).
    void SetCopyTarget(const platform::CopyTarget& target) { m_copyTarget = target; }

protected:
    void Execute() override;

private:
    void DoDirCopy();
    void DoFileCopy();
    void DoFileVerify();
    void DoFileDelete();
    void DoDirDelete();

    // Walks indices (backwards on request); step performs one entry and writes its line. After
    // each entry the stop test is asked. False when the walk was stopped (terminate request set).
    bool Walk(const QList<qint32>& indices, bool backwards, const std::function<void(qint32)>& step);
    void ItemLine(const QString& key, const QString& subject);
    // The line of a failed item with the reason the error carries.
    void ItemFailed(const QString& key, const QString& subject, const std::exception& error);
    void ItemFailed(const QString& key, const QString& subject, const QString& reason);
    // Gives a destination directory the source's attribute word. Throws ERsFileError on failure.
    // False when nothing could be changed: the destination keeps no permission bits.
    bool ApplyDirAttributes(const QString& path, quint32 attributes);
    // Once per task: the destination's file system keeps no permission bits.
    void NotePermissionsNotKept();
    // What the task wrote, on the destination's disk before the task ends (a run only).
    void MakeDurable();
    // The copy of the k-th file of the new files followed by the overwrites, after the steps it
    // needs on this thread: refused below a link left in place, its parent lifted for writing.
    TCopyPool::TCopy CopyToHandOver(qsizetype k);
    // The line of the k-th file for what became of its copy, and what the verification needs.
    void CommitCopy(qsizetype k, const TCopyPool::TOutcome& outcome);
    // After a stop: no copy starts any more, those under way end, and their lines follow the
    // committed ones in order. first and end bound the copies handed over and not yet reported;
    // firstHasItsLine: the first of them is the copy the stop came upon (not one after a copy
    // that the stop cut short).
    void EndCopiesAfterStop(TCopyPool& pool, qsizetype first, qsizetype end, bool firstHasItsLine);
    qint32 CopyIndex(qsizetype k) const;
    bool IsOverwrite(qsizetype k) const { return k >= FIndexLists->FileNewIndexList.size(); }
    // Permission bits withheld from directories until the files below them are in place, and
    // those lifted for the run; put back at the end, deepest first.
    void RestoreDeferredDirAttributes();
    // Before an entry is created, replaced or removed in the directory that holds path: a backup
    // directory below the destination that this user may not write (a read-only source directory
    // copied with its bits) is made writable for the rest of the run.
    void LiftParentForWriting(const QString& path);
    // Throws when path lies at or below a destination link that could not be replaced.
    void RefuseBelowLink(const QString& relativePath) const;
    // Removes the copy temporary files that a killed run left in the destination.
    void RemoveTemporaryFiles();

    const TBackupIndexLists* FIndexLists;
    const std::atomic<bool>* m_stopFlag;
    bool FIsTesting;
    std::optional<TCopyConcurrency> m_copyConcurrency;
    platform::CopyTarget m_copyTarget;
    QList<QPair<QString, quint32>> m_deferredDirAttributes;
    QList<QPair<QString, quint32>> m_liftedDirs; // path, permission bits before the run
    QSet<QString> m_checkedParents;
    QSet<QString> m_unreplacedLinks; // relative paths
    QSet<qint32> m_copyFailed;       // source items whose copy failed: not verified again
    bool m_permissionsNoted = false;
};
