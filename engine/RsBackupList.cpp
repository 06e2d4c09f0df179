/*
 * Keeps the files and directories of one tree compactly: every folder path and file name is stored
 * once in one shared text buffer, and file records and directory entries point into it by span or
 * folder index. Relative paths sort with ASCII case folded and exact code units breaking ties, so
 * sorting and lookups agree; directories are kept in locale collation order instead. A list is
 * filled either by adopting a whole background scan or item by item with Add. Digests live apart
 * in a hash keyed by file index, so Remove and Sort renumber them.
 */
#include "engine/RsBackupList.h"

#include "engine/SearchFilesThread.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

using namespace Qt::StringLiterals;

// ---- TRsPathStore

TRsPathStore::TRsPathStore()
{
    // Folder 0 is an empty span, so top-level files (whose folder part is empty) resolve to it;
    // Clear puts it back so it is always present.
    m_folders.append(Span{});
}

TRsPathStore::Span TRsPathStore::AddText(QStringView text)
{
    // Positions are 32-bit: past them (8 GiB of names) the list cannot grow, and the scan reports it.
    constexpr qsizetype kLimit = std::numeric_limits<quint32>::max();
    // Written as a subtraction so the check itself cannot overflow: with the buffer at kLimit - 3
    // units, a 4-unit text is refused.
    if (text.size() > kLimit - m_text.size())
        throw std::length_error("too many names in one tree");
    // The span records where the text starts in the shared buffer and how long it is; the text is
    // appended, so the view passed in need not outlive the call.
    const Span span{quint32(m_text.size()), quint32(text.size())};
    m_text.append(text.data(), text.size());
    return span;
}

quint32 TRsPathStore::AddFolder(QStringView pathWithDelimiter)
{
    // Folder indices are 32-bit like text positions, so the count is capped the same way.
    if (m_folders.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        throw std::length_error("too many directories in one tree");
    m_folders.append(AddText(pathWithDelimiter));
    return quint32(m_folders.size() - 1);
}

quint32 TRsPathStore::FolderOf(QStringView pathWithDelimiter)
{
    // Searches newest first, because a scan adds files folder by folder and the folder just added
    // is usually the one asked for. A miss costs a pass over every folder before a new one is
    // added. The comparison is exact, so folders that differ only in case get separate entries.
    for (qsizetype i = m_folders.size() - 1; i >= 0; --i) {
        if (Folder(quint32(i)) == pathWithDelimiter)
            return quint32(i);
    }
    return AddFolder(pathWithDelimiter);
}

void TRsPathStore::Clear()
{
    // squeeze hands the memory back, which matters for a list that held a large tree.
    m_text.clear();
    m_text.squeeze();
    m_folders.clear();
    m_folders.squeeze();
    m_folders.append(Span{});
}

// ---- TRsBackupItem

QString TRsBackupItem::RelativePath() const
{
    const QStringView folder = Folder();
    const QStringView name = Name();
    // Builds the result in one allocation of the exact size, then fills it, instead of
    // concatenating.
    QString path(folder.size() + name.size(), Qt::Uninitialized);
    std::copy(folder.begin(), folder.end(), path.begin());
    std::copy(name.begin(), name.end(), path.begin() + folder.size());
    return path;
}

QString TRsBackupItem::FileName() const
{
    // The base ends in a delimiter and stored folders do too, so plain concatenation joins them:
    // "/src/" + "docs/" + "a.txt" gives "/src/docs/a.txt".
    const QString& base = m_list->BasePath();
    const QStringView folder = Folder();
    const QStringView name = Name();
    QString path(base.size() + folder.size() + name.size(), Qt::Uninitialized);
    auto out = std::copy(base.begin(), base.end(), path.begin());
    out = std::copy(folder.begin(), folder.end(), out);
    std::copy(name.begin(), name.end(), out);
    return path;
}

TMD5Digest TRsBackupItem::MD5() const
{
    // A file with no stored digest yields a default-constructed one.
    return m_list->m_digests.value(m_index);
}

void TRsBackupItem::SetMD5(const TMD5Digest& digest)
{
    // An empty digest removes the entry, so the hash holds only files that have a digest.
    if (digest.isEmpty())
        m_list->m_digests.remove(m_index);
    else
        m_list->m_digests.insert(m_index, digest);
}

// ---- Comparison

namespace {

// The first difference of n code units after folding ASCII a-z to A-Z, or 0.
inline int CompareFolded(const char16_t* pa, const char16_t* pb, qsizetype n)
{
    // Names sorted side by side often share a long beginning ('IMG_0001.JPG', 'IMG_0002.JPG'):
    // it is passed four units at a time.
    qsizetype i = 0;
    // memcpy reads four units as one 64-bit word regardless of alignment. Blocks that are
    // identical need no folding; at the first block that differs, the loop below finds the unit.
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        char16_t ca = pa[i];
        char16_t cb = pb[i];
        if (ca == cb)
            continue;
        // Only ASCII letters are folded. Example: '_' (0x5F) against 'a', folded to 'A' (0x41),
        // gives 30, so '_' sorts after letters.
        if (ca >= u'a' && ca <= u'z')
            ca -= 0x20;
        if (cb >= u'a' && cb <= u'z')
            cb -= 0x20;
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return 0;
}

inline int CompareExact(const char16_t* pa, const char16_t* pb, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return int(pa[i]) - int(pb[i]);
    }
    return 0;
}

// Inline, unlike QStringView's operator==: the lookups ask it for every file of both trees.
inline bool SameUnits(QStringView a, QStringView b)
{
    // Lengths first, then one memcmp over the code units.
    return a.size() == b.size() && std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0;
}

// Compares the texts that two pairs of parts make, stretch by stretch, as compare() compares runs
// of code units; a prefix sorts first.
template <typename Compare>
int CompareParts(const TRelativePathParts& a, const TRelativePathParts& b, Compare compare)
{
    // Treats folder and name as one text without building it, so a record can be compared with a
    // split path without allocating.
    const QStringView as[2] = {a.folder, a.name};
    const QStringView bs[2] = {b.folder, b.name};
    int ai = 0;
    int bi = 0;
    qsizetype ao = 0;
    qsizetype bo = 0;
    for (;;) {
        // Steps past finished parts; an empty folder part is skipped at once.
        while (ai < 2 && ao == as[ai].size()) {
            ++ai;
            ao = 0;
        }
        while (bi < 2 && bo == bs[bi].size()) {
            ++bi;
            bo = 0;
        }
        // When both sides are finished they are equal; when only one is, it is a prefix and sorts
        // first. Example: "x/"+"y" against "x/"+"yz": a ends while b still has "z", giving 0 - 1 =
        // -1.
        if (ai == 2 || bi == 2)
            return (ai == 2 ? 0 : 1) - (bi == 2 ? 0 : 1);
        // Compares only the overlap of the two current stretches, so a boundary between folder and
        // name may fall at different places on the two sides.
        const qsizetype n = std::min(as[ai].size() - ao, bs[bi].size() - bo);
        if (const int c = compare(as[ai].utf16() + ao, bs[bi].utf16() + bo, n))
            return c;
        ao += n;
        bo += n;
    }
}

// A relative path in the parts a list stores: everything up to its last delimiter, and the rest.
TRelativePathParts SplitRelativePath(QStringView path)
{
    // Without a slash lastIndexOf gives -1, so the folder is empty and the name is the whole path;
    // "d/e/f.txt" gives "d/e/" and "f.txt".
    const qsizetype slash = path.lastIndexOf(u'/');
    return {path.first(slash + 1), path.sliced(slash + 1)};
}

bool SameParts(const TRelativePathParts& a, const TRelativePathParts& b)
{
    // The parts are split at the last delimiter, so equal texts have equal parts.
    if constexpr (platform::kNamesAreCaseSensitive)
        return SameUnits(a.name, b.name) && SameUnits(a.folder, b.folder);
    else
        return CompareRelativePath(a, b) == 0;
}

} // namespace

int CompareRelativePath(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (const int c = CompareFolded(a.utf16(), b.utf16(), n))
        return c;
    // After an equal common part, the shorter path sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareRelativePath(const TRelativePathParts& a, const TRelativePathParts& b)
{
    return CompareParts(a, b, CompareFolded);
}

bool SameRelativePath(QStringView a, QStringView b)
{
    return platform::kNamesAreCaseSensitive ? a == b : CompareRelativePath(a, b) == 0;
}

// An empty string in the set stands for the whole tree. Otherwise each ancestor is tried and then
// the path itself: "a/b/c" tests "a", "a/b", then "a/b/c".
bool IsAtOrBelow(const QSet<QString>& paths, QStringView path)
{
    if (paths.isEmpty())
        return false;
    if (paths.contains(QString()))
        return true;
    for (qsizetype slash = path.indexOf(u'/'); slash >= 0; slash = path.indexOf(u'/', slash + 1)) {
        if (paths.contains(path.first(slash).toString()))
            return true;
    }
    return paths.contains(path.toString());
}

bool RelativePathLess(QStringView a, QStringView b)
{
    const int c = CompareRelativePath(a, b);
    // Gives a strict order even between paths that differ only in case: "Abc" and "abc" fold
    // equal, then 'A' (0x41) before 'a' (0x61) puts "Abc" first.
    return c != 0 ? c < 0 : a.compare(b, Qt::CaseSensitive) < 0;
}

bool RelativePathLess(const TRelativePathParts& a, const TRelativePathParts& b)
{
    const int c = CompareParts(a, b, CompareFolded);
    return c != 0 ? c < 0 : CompareParts(a, b, CompareExact) < 0;
}

// ---- TRsDirList

TRsDirList::TRsDirList(TRsPathStore* paths)
    : m_paths(paths)
    , m_collator(MakeCollator())
{
}

QCollator TRsDirList::MakeCollator()
{
    // Numeric mode is off, so "file10" collates before "file2".
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

namespace {

// The order of DirList: the collation, and between paths it finds equal, on a case-sensitive file
// system, the code units, so that only identical paths are one entry.
int CompareDirPath(const QCollator& collator, QStringView a, QStringView b)
{
    const int c = collator.compare(a, b);
    // Where names ignore case, the collator's equality is final and paths differing only in case
    // are one entry.
    if (c != 0 || !platform::kNamesAreCaseSensitive)
        return c;
    return a.compare(b, Qt::CaseSensitive);
}

QStringView DirPathOf(const TRsPathStore& paths, const TRsDirList::Entry& entry)
{
    // chopped(1) drops the delimiter stored with every folder, so directory paths compare without
    // it.
    return paths.Folder(entry.folder).chopped(1);
}

} // namespace

int TRsDirList::Compare(QStringView a, QStringView b) const
{
    return CompareDirPath(m_collator, a, b);
}

// Binary search over entries kept in CompareDirPath order. On a miss, index is the insertion point
// that keeps that order.
bool TRsDirList::Find(QStringView path, int& index) const
{
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareDirPath(m_collator, Path(mid), path);
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid - 1;
        } else {
            index = mid;
            return true;
        }
    }
    index = lo;
    return false;
}

int TRsDirList::IndexOf(QStringView path) const
{
    int index = -1;
    return Find(path, index) ? index : -1;
}

int TRsDirList::Add(QStringView path, quint32 attribute)
{
    int index = 0;
    // An existing directory keeps its entry and its first attribute; the new attribute is ignored.
    if (Find(path, index))
        return index;
    QString withDelimiter = path.toString();
    withDelimiter += u'/';
    // The path goes into the same store as the file folders, so a directory and the files in it
    // share one text.
    m_entries.insert(index, Entry{m_paths->FolderOf(withDelimiter), attribute});
    return index;
}

void TRsDirList::SortUnique(QList<Entry>& entries, const TRsPathStore& paths, const QCollator& collator)
{
    // The sort is stable, so unique keeps the first of equal entries in their original order.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return CompareDirPath(collator, DirPathOf(paths, a), DirPathOf(paths, b)) < 0;
    });
    auto last = std::unique(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return CompareDirPath(collator, DirPathOf(paths, a), DirPathOf(paths, b)) == 0;
    });
    entries.erase(last, entries.end());
}

void TRsDirList::Adopt(QList<Entry>&& entries)
{
    Q_ASSERT(m_entries.isEmpty());
    m_entries = std::move(entries);
}

// ---- TRsBackupList

TRsBackupList::TRsBackupList(QObject* parent)
    : QObject(parent)
{
}

TRsBackupList::~TRsBackupList()
{
    StopAndFreeThread(FSearchFilesThread);
}

int TRsBackupList::Add(QStringView relativePath, double timeStamp, quint32 attribute, qint64 size)
{
    const TRelativePathParts parts = SplitRelativePath(relativePath);
    TRsFileRecord file;
    file.folder = m_paths.FolderOf(parts.folder);
    file.name = m_paths.AddText(parts.name);
    file.attribute = attribute;
    file.timeStamp = timeStamp;
    file.size = size;
    m_files.append(file);
    // Any append may break the order, so the list counts as sorted only while it holds at most one
    // file.
    m_sorted = m_files.size() <= 1;
    return int(m_files.size()) - 1;
}

int TRsBackupList::IndexOf(const TRsBackupItem& item) const
{
    // Valid only for an item of this list whose index is still in range; otherwise -1.
    return item.m_list == this && item.m_index >= 0 && item.m_index < Count() ? item.m_index : -1;
}

int TRsBackupList::Remove(const TRsBackupItem& item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return -1;
    m_files.removeAt(index);
    // The lookup cursor must not point past the shortened list.
    if (FLastRelativePathIndex >= int(m_files.size()))
        FLastRelativePathIndex = -1;
    // The digests of the files after it move down with them.
    QHash<qint32, TMD5Digest> digests;
    // Digests after the removed file shift down by one and its own is dropped: removing index 2
    // moves the digest at 5 to 4.
    for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it) {
        if (it.key() != index)
            digests.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
    }
    m_digests = std::move(digests);
    return index;
}

void TRsBackupList::Clear()
{
    FLastRelativePathIndex = -1;
    FBasePath.clear();
    DirList.Clear();
    Findings = TScanFindings();
    m_files.clear();
    m_files.squeeze();
    m_digests.clear();
    m_paths.Clear();
    m_sorted = true;
}

void TRsBackupList::LoadFromBasePath(const QString& basePath, const TExcludedItemList& excludedItemList,
                                     bool includingSubDirs, const TBreakFunction& checkBreakFlag,
                                     bool followLinks)
{
    // A worker of an earlier load must be gone before the list is emptied under it.
    StopAndFreeThread(FSearchFilesThread);
    Clear();
    FBasePath = basePath;
    // The trailing delimiter is what FileName relies on to join base and folder.
    if (!FBasePath.endsWith(u'/'))
        FBasePath += u'/';
    if (!platform::isExistingDirectory(PathViewOf(FBasePath), true)) {
        FBasePath.clear();
        return;
    }
    // The flag is cleared before the worker starts and set again by it when it ends.
    SearchFilesDone = false;
    FSearchFilesThread = new TSearchFilesThread(this, FBasePath, excludedItemList, includingSubDirs,
                                                checkBreakFlag, followLinks);
    FSearchFilesThread->OnTerminate = [this] { SearchFilesDone = true; };
    connect(FSearchFilesThread, &TRsThread::done, this, &TRsBackupList::searchFilesDone);
    FSearchFilesThread->start();
}

qint64 TRsBackupList::EntriesFound() const
{
    // Zero while no worker exists.
    return FSearchFilesThread ? FSearchFilesThread->EntriesFound() : 0;
}

void TRsBackupList::AdoptScan(TRsScan&& scan, bool sorted, TScanFindings&& findings)
{
    Findings = std::move(findings);
    // Moving the scan's storage avoids copying every name into the list.
    if (m_files.isEmpty() && DirList.Count() == 0) {
        // The usual case, a list emptied by LoadFromBasePath: the scan's storage becomes the list's.
        m_paths = std::move(scan.paths);
        m_files = std::move(scan.files);
        m_sorted = sorted || m_files.size() <= 1;
        DirList.Adopt(std::move(scan.dirs));
        return;
    }
    // Added to what the list holds: every path again into the list's own store.
    QList<quint32> folders(scan.paths.FolderCount());
    // Maps each folder index of the scan to one in this list's store; files then use the table by
    // index.
    for (qsizetype f = 0; f < folders.size(); ++f)
        folders[f] = m_paths.FolderOf(scan.paths.Folder(quint32(f)));
    // Each record is copied and its name and folder spans are rewritten to point into this list's
    // store.
    for (TRsFileRecord file : std::as_const(scan.files)) {
        file.name = m_paths.AddText(scan.paths.Text(file.name));
        file.folder = folders.at(file.folder);
        m_files.append(file);
    }
    m_sorted = false;
    for (const TRsDirList::Entry& e : std::as_const(scan.dirs)) {
        // Add merges directories already present; the link flag is then set on the entry found or
        // added.
        DirList.SetLink(DirList.Add(DirPathOf(scan.paths, e), e.attribute), e.isLink);
    }
}

int TRsBackupList::IndexOfRelativePath(QStringView path)
{
    return IndexOfParts(SplitRelativePath(path));
}

int TRsBackupList::IndexOfRelativePath(const TRsBackupItem& item)
{
    return IndexOfParts({item.Folder(), item.Name()});
}

int TRsBackupList::IndexOfParts(const TRelativePathParts& path)
{
    const int n = Count();
    if (m_sorted) {
        // Both lists are walked in the same order, so the counterpart is usually the next item.
        const int next = FLastRelativePathIndex + 1;
        // When the caller walks in the same sorted order, the item after the last hit matches, so
        // most lookups cost one exact comparison.
        if (next < n && SameUnits(m_paths.Text(m_files.at(next).name), path.name)
            && SameUnits(m_paths.Folder(m_files.at(next).folder), path.folder)) {
            FLastRelativePathIndex = next;
            return next;
        }
        // Otherwise a binary search: a miss costs log n comparisons instead of a full pass.
        auto first = std::lower_bound(m_files.cbegin(), m_files.cend(), path,
                                      [this](const TRsFileRecord& file, const TRelativePathParts& p) {
                                          return CompareRelativePath(PartsOf(file), p) < 0;
                                      });
        int hit = -1;
        // lower_bound lands on the first path equal under folding; the loop walks that run of
        // folded-equal paths.
        for (auto it = first; it != m_files.cend() && CompareRelativePath(PartsOf(*it), path) == 0; ++it) {
            // Among names equal but for ASCII case, only the one spelled exactly alike is the
            // counterpart where the file system tells them apart.
            const TRelativePathParts p = PartsOf(*it);
            if (SameUnits(p.name, path.name) && SameUnits(p.folder, path.folder)) {
                hit = int(it - m_files.cbegin());
                break;
            }
            // Where names ignore case, the first folded match is the answer unless an exact
            // spelling follows in the run.
            if (hit < 0 && !platform::kNamesAreCaseSensitive)
                hit = int(it - m_files.cbegin());
        }
        FLastRelativePathIndex = hit;
        return hit;
    }
    // Unsorted: searches from the cursor to the end, then wraps to the start, so a miss costs one
    // full pass.
    for (int i = FLastRelativePathIndex + 1; i < n; ++i) {
        if (SameParts(PartsOf(m_files.at(i)), path)) {
            FLastRelativePathIndex = i;
            return i;
        }
    }
    for (int i = 0; i <= FLastRelativePathIndex && i < n; ++i) {
        if (SameParts(PartsOf(m_files.at(i)), path)) {
            FLastRelativePathIndex = i;
            return i;
        }
    }
    FLastRelativePathIndex = -1;
    return -1;
}

int TRsBackupList::IndexOfRelativePath2(QStringView path) const
{
    const TRelativePathParts parts = SplitRelativePath(path);
    // Leaves the cursor untouched and always scans from the start.
    for (int i = 0; i < Count(); ++i) {
        if (SameParts(PartsOf(m_files.at(i)), parts))
            return i;
    }
    return -1;
}

void TRsBackupList::Sort()
{
    if (m_digests.isEmpty()) {
        // Without digests, the records can be sorted in place.
        SortBackupItems(m_files, m_paths);
    } else {
        // The digests belong to files, not to places: they follow their files to their new places.
        QList<qint32> order(m_files.size());
        // order[k] becomes the old index of the file that ends up at k; the new digest keys follow
        // from it.
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](qint32 a, qint32 b) {
            return RelativePathLess(PartsOf(m_files.at(a)), PartsOf(m_files.at(b)));
        });
        QList<TRsFileRecord> files;
        files.reserve(m_files.size());
        QHash<qint32, TMD5Digest> digests;
        for (qsizetype k = 0; k < order.size(); ++k) {
            files.append(m_files.at(order.at(k)));
            if (const auto it = m_digests.constFind(order.at(k)); it != m_digests.cend())
                digests.insert(qint32(k), it.value());
        }
        m_files = std::move(files);
        m_digests = std::move(digests);
    }
    m_sorted = true;
}

void SortBackupItems(QList<TRsFileRecord>& files, const TRsPathStore& paths)
{
    std::sort(files.begin(), files.end(), [&paths](const TRsFileRecord& a, const TRsFileRecord& b) {
        return RelativePathLess(TRelativePathParts{paths.Folder(a.folder), paths.Text(a.name)},
                                TRelativePathParts{paths.Folder(b.folder), paths.Text(b.name)});
    });
}

// ---- Exclusions

bool IsExcludedItem(QStringView text, TExcludedItemType kind, const TExcludedItemList& list)
{
    for (const TExcludedItem& item : list) {
        // Matching folds ASCII case whatever the platform, and the entry's Tag must equal the kind
        // asked for.
        if (item.Tag == int(kind) && CompareRelativePath(item.Text, text) == 0)
            return true;
    }
    return false;
}
