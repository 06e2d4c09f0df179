#pragma once

#include "engine/MD5.h"
#include "engine/RsThread.h"
#include "engine/platform/Platform.h"
#include "model/RsTaskItem.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringView>

class TSearchFilesThread;
class TRsBackupList;

// The paths of one scanned tree, each stored once, end to end in one UTF-16 text: every folder (its
// relative path with a trailing delimiter; folder 0 is the top of the tree, "") and every file's own
// name. A file is its folder and its name, so a million files in a few thousand folders cost their
// names and no more. Positions are 32-bit, like the index lists.
class TRsPathStore
{
public:
    // A stretch of the text.
    struct Span
    {
        quint32 offset = 0;
        quint32 length = 0;
    };

    TRsPathStore();

    // Appends text; throws std::length_error past 32-bit positions.
    Span AddText(QStringView text);
    // Valid until the next addition (the text may move as it grows).
    QStringView Text(Span span) const { return QStringView(m_text.constData() + span.offset, qsizetype(span.length)); }
    // Appends a folder: its relative path with the trailing delimiter. Returns its number.
    quint32 AddFolder(QStringView pathWithDelimiter);
    QStringView Folder(quint32 folder) const { return Text(m_folders.at(folder)); }
    qsizetype FolderCount() const { return m_folders.size(); }
    // The folder whose path is pathWithDelimiter, added when there is none yet (a search: for lists
    // made by hand, not for a scan).
    quint32 FolderOf(QStringView pathWithDelimiter);
    // Back to the top folder alone.
    void Clear();

private:
    QString m_text;
    QList<Span> m_folders;
};

// One file of a scanned tree as its list stores it: 32 bytes, the path in the list's TRsPathStore.
struct TRsFileRecord
{
    TRsPathStore::Span name;
    quint32 folder = 0;
    quint32 attribute = 0;
    double timeStamp = 0.0; // local date-time (days since 1899-12-30), millisecond resolution
    qint64 size = 0;
};

// One file of a list: a handle to its place in the list, valid while the list is not changed (a
// sort, a removal or a new scan moves what it points at). Read through the list's storage.
class TRsBackupItem
{
public:
    // Base path followed by the relative path.
    QString FileName() const;
    // Folder followed by name, e.g. 'sub/a.txt'.
    QString RelativePath() const;
    // The relative path in its two stored parts, without a copy (valid while the list is not
    // changed): the folder with its trailing delimiter ("" at the top), and the file's own name.
    QStringView Folder() const;
    QStringView Name() const;
    // Last-write time as local date-time (days since 1899-12-30), millisecond resolution.
    double TimeStamp() const { return Record().timeStamp; }
    quint32 Attribute() const { return Record().attribute; }
    // Size in bytes when scanned; only the progress of a run uses it (files are never compared by size).
    qint64 Size() const { return Record().size; }
    // All zero unless a verifying task's collection stored the digest of the file's content.
    TMD5Digest MD5() const;
    void SetMD5(const TMD5Digest& digest);
    int Index() const { return m_index; }

private:
    friend class TRsBackupList;
    TRsBackupItem(TRsBackupList* list, int index)
        : m_list(list)
        , m_index(index)
    {
    }
    const TRsFileRecord& Record() const;

    TRsBackupList* m_list;
    int m_index;
};

// A QString's UTF-16 as the platform layer takes it (no copy; valid while the string lives).
inline platform::PathView PathViewOf(const QString& path)
{
    return platform::PathView(reinterpret_cast<const char16_t*>(path.utf16()), std::size_t(path.size()));
}

// Compares relative paths of files: UTF-16 code units after folding ASCII a-z to A-Z, nothing else;
// a prefix sorts first. Negative, zero or positive.
int CompareRelativePath(QStringView a, QStringView b);
// True when two relative paths of files name the same entry: identical on a case-sensitive file
// system, equal under CompareRelativePath on a case-insensitive one.
bool SameRelativePath(QStringView a, QStringView b);
// The order of a list's items: CompareRelativePath, and between paths that it finds equal (a
// case-sensitive file system may hold 'a.txt' beside 'A.txt') the exact code units.
bool RelativePathLess(QStringView a, QStringView b);

// A relative path given in two parts, compared as the one text they make: a folder with its
// trailing delimiter and a name, as a list stores them.
struct TRelativePathParts
{
    QStringView folder;
    QStringView name;
};
// CompareRelativePath of the texts the parts make.
int CompareRelativePath(const TRelativePathParts& a, const TRelativePathParts& b);
// RelativePathLess of the texts the parts make.
bool RelativePathLess(const TRelativePathParts& a, const TRelativePathParts& b);

// The directories of a scanned tree: relative paths with their attribute words, always sorted by
// the user locale's case-insensitive collation, duplicates ignored. On a case-sensitive file system
// two paths are one entry only when they are identical: paths the collation finds equal ('Photos'
// and 'photos', 'café' composed and decomposed) are ordered by their code units and stay apart.
// The paths are the folders of the list's TRsPathStore.
class TRsDirList
{
public:
    struct Entry
    {
        quint32 folder = 0; // in the path store
        quint32 attribute = 0;
        bool isLink = false; // a link to a directory in a tree whose links are not entered
    };

    explicit TRsDirList(TRsPathStore* paths);

    int Count() const { return int(m_entries.size()); }
    // The relative path, without a trailing delimiter.
    QString operator[](int index) const { return Path(index).toString(); }
    QString Strings(int index) const { return Path(index).toString(); }
    // The same without a copy; valid until the list changes.
    QStringView Path(int index) const { return m_paths->Folder(m_entries.at(index).folder).chopped(1); }
    quint32 Attribute(int index) const { return m_entries.at(index).attribute; }
    bool IsLink(int index) const { return m_entries.at(index).isLink; }

    // Adds a path at its sorted place; a path already there adds nothing. Returns its index.
    int Add(QStringView path, quint32 attribute);
    // Binary search; -1 when absent.
    int IndexOf(QStringView path) const;
    // Binary search: true when found; index is the match or the place where it would go.
    bool Find(QStringView path, int& index) const;
    void Clear() { m_entries.clear(); }
    void SetLink(int index, bool isLink) { m_entries[index].isLink = isLink; }

    // Compares two directory paths as the list orders them.
    int Compare(QStringView a, QStringView b) const;
    // A collator configured as the list's; one per thread (collators are not thread-safe).
    static QCollator MakeCollator();
    // Sorts entries (folders of paths) with the list's order and drops later duplicates (used by
    // scan workers).
    static void SortUnique(QList<Entry>& entries, const TRsPathStore& paths, const QCollator& collator);
    // Replaces an empty list's content with entries already sorted and unique, whose folders are in
    // this list's store.
    void Adopt(QList<Entry>&& entries);

private:
    TRsPathStore* m_paths;
    QList<Entry> m_entries;
    QCollator m_collator;
};

// True when path, or a directory above it, is one of paths ("" stands for the whole tree).
bool IsAtOrBelow(const QSet<QString>& paths, QStringView path);

// What a scan found besides files and directories.
struct TScanFindings
{
    // Lines for the run log, in the order found; isError marks a failed item.
    QList<QPair<QString, bool>> lines;
    // Relative paths (no trailing delimiter) below which the tree was not listed completely: a
    // directory that could not be listed, an entry whose status could not be read, a directory not
    // entered again. "" is the whole tree. Nothing at or below them may be judged missing.
    QSet<QString> unlistedPaths;
    // Copy temporary files left by a killed run (relative paths); never listed as items.
    QStringList temporaryFiles;
    // The base directory was listed completely and holds no entry at all.
    bool baseIsEmpty = false;
};

// What a scan hands its list in one piece: the paths, the files and the directories.
struct TRsScan
{
    TRsPathStore paths;
    QList<TRsFileRecord> files;
    QList<TRsDirList::Entry> dirs; // sorted and unique (TRsDirList::SortUnique)
};

// The listing of one tree: its files and DirList. Files are records of 32 bytes whose paths live in
// the list's TRsPathStore; a digest is kept only for the files that have one.
class TRsBackupList : public QObject
{
    Q_OBJECT

    // First: DirList keeps its paths here too.
    TRsPathStore m_paths;

public:
    explicit TRsBackupList(QObject* parent = nullptr);
    // Stops and frees the scan worker, then drops the items.
    ~TRsBackupList() override;

    int Count() const { return int(m_files.size()); }
    TRsBackupItem Items(int index) { return TRsBackupItem(this, index); }
    const TRsBackupItem Items(int index) const { return TRsBackupItem(const_cast<TRsBackupList*>(this), index); }
    const TRsBackupItem operator[](int index) const { return Items(index); }

    // Appends a file (relativePath: folder and name, '/' between the parts). Returns its index.
    int Add(QStringView relativePath, double timeStamp, quint32 attribute, qint64 size = 0);
    // Index of an item of this list, or -1 for an item of another list or past the end.
    int IndexOf(const TRsBackupItem& item) const;
    // Removes the item; returns its former index or -1.
    int Remove(const TRsBackupItem& item);
    // Cursor -1, base path empty, DirList, items and digests emptied.
    void Clear();

    const QString& BasePath() const { return FBasePath; }
    void SetBasePath(const QString& basePath) { FBasePath = basePath; }

    // Starts the scan of basePath on a worker and returns at once (see LoadFromBasePath in the
    // .cpp). followLinks: enter links to directories (the source); off for a destination, whose
    // links are listed but never entered so that mirroring never reaches through them.
    void LoadFromBasePath(const QString& basePath, const TExcludedItemList& excludedItemList,
                          bool includingSubDirs, const TBreakFunction& checkBreakFlag,
                          bool followLinks = true);

    // First item whose relative path equals path, searching from just after the cursor; sets the
    // cursor to the hit, or to -1 on a miss. Equal means identical on a case-sensitive file system,
    // equal but for ASCII case on a case-insensitive one.
    int IndexOfRelativePath(QStringView path);
    // The same for the relative path of an item of another list, compared part by part without
    // making it: what the comparison of two trees asks for every file.
    int IndexOfRelativePath(const TRsBackupItem& item);
    // Plain search from index 0, cursor untouched.
    int IndexOfRelativePath2(QStringView path) const;
    // Sorts the items by FileName with the ASCII-case-insensitive comparison.
    void Sort();

    TSearchFilesThread* SearchFilesThread() const { return FSearchFilesThread; }

    // Set when the scan worker has ended (on the main thread), by its termination event; then
    // searchFilesDone() follows.
    bool SearchFilesDone = false;
    TRsDirList DirList{&m_paths};
    TScanFindings Findings;

    // Called by the scan worker on the main thread: appends what it found (sorted tells that the
    // files are already in Sort() order).
    void AdoptScan(TRsScan&& scan, bool sorted, TScanFindings&& findings);
    // Entries the scan has met so far (0 without a scan). Main thread.
    qint64 EntriesFound() const;

Q_SIGNALS:
    // The scan worker has ended (SearchFilesDone is set just before). Not emitted when the base
    // path is not a directory: no worker starts then.
    void searchFilesDone();

private:
    friend class TRsBackupItem;
    TRelativePathParts PartsOf(const TRsFileRecord& file) const
    {
        return {m_paths.Folder(file.folder), m_paths.Text(file.name)};
    }
    int IndexOfParts(const TRelativePathParts& path);

    QString FBasePath;
    int FLastRelativePathIndex = -1;
    TSearchFilesThread* FSearchFilesThread = nullptr;
    QList<TRsFileRecord> m_files;
    // Only verifying tasks store digests, and only of the files they copy.
    QHash<qint32, TMD5Digest> m_digests;
    bool m_sorted = true; // items are in Sort() order, so lookups may use binary search
};

inline const TRsFileRecord& TRsBackupItem::Record() const
{
    return m_list->m_files.at(m_index);
}

inline QStringView TRsBackupItem::Folder() const
{
    return m_list->m_paths.Folder(Record().folder);
}

inline QStringView TRsBackupItem::Name() const
{
    return m_list->m_paths.Text(Record().name);
}

// Sorts a scan's files as TRsBackupList::Sort() does (used by scan workers on their own thread).
void SortBackupItems(QList<TRsFileRecord>& files, const TRsPathStore& paths);

// True when an entry of list with the given kind has the text, ASCII case folded. No wildcards: an
// entry matches one whole name.
bool IsExcludedItem(QStringView text, TExcludedItemType kind, const TExcludedItemList& list);
