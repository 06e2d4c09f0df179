// Files copied several at once: the run says exactly what the one-thread copy says, line for line,
// failures in the middle included; a stop at any moment leaves no partial file, no file put in place
// without its line, and lines in the listing's order; the storage decides how many copies run.

#include "BackupTestRun.h"

#include "engine/CopyConcurrency.h"
#include "engine/RsFileUtils.h"
#include "engine/platform/FileSystemKind.h"
#include "support/DiskImage.h"
#include "support/SmallTmpfs.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;
using namespace enginetest;
using testsupport::DiskImage;

namespace {

constexpr qint64 kOld = 1600000000;
constexpr qint64 kNew = 1700000000;

enum class Disk { Local, Fat };

// Content of a given size that differs from file to file.
QByteArray Content(int seed, qsizetype size)
{
    QByteArray bytes(size, char(seed));
    const QByteArray mark = QByteArray::number(seed);
    bytes.replace(0, std::min(size, mark.size()), mark.first(std::min(size, mark.size())));
    return bytes;
}

struct TreeShape
{
    int directories = 8; // 0: a flat tree (a FAT disk's note then comes with a file)
    bool hostileNames = true;
    bool readOnlyCopy = true;
    qsizetype large = 1 << 20;
};

// The same source and destination each time: files of assorted sizes (a few large, so that copies
// finish out of order), older copies to overwrite (one read-only), copies the source no longer has,
// and a regular file where a directory must go, so that the directory and every file below it fail.
bool MakeTrees(const QString& s, const QString& d, const TreeShape& shape)
{
    static const qsizetype kSizes[] = {0, 100, 4000, 70000, 300000};
    QRandomGenerator rng(11);
    int n = 0;
    const bool flat = shape.directories == 0;
    for (int dir = 0; dir < std::max(shape.directories, 1); ++dir) {
        QString folder = flat ? QString() : u"dir%1/"_s.arg(dir);
        if (shape.hostileNames && dir == 5)
            folder = NameFromBytes(QByteArray("caf\xe9 ")) + u'/';
        for (int f = 0; f < (flat ? 100 : 25); ++f, ++n) {
            const qsizetype size = f % 9 == 4 ? shape.large : kSizes[rng.bounded(5)];
            const QString rel = folder + u"f%1.bin"_s.arg(f, 3, 10, QChar(u'0'));
            if (!WriteFile(s + u'/' + rel, Content(n, size), kNew))
                return false;
            if (f % 5 == 1 && dir != 3 && !WriteFile(d + u'/' + rel, "older copy", kOld))
                return false;
        }
    }
    if (!flat && !WriteFile(d + u"/dir3"_s, "in the way", kOld))
        return false;
    for (int g = 0; g < 6; ++g) {
        if (!WriteFile(d + u"/gone%1.txt"_s.arg(g), "gone", kOld))
            return false;
    }
    return !shape.readOnlyCopy || Chmod(d + (flat ? u"/f006.bin"_s : u"/dir0/f001.bin"_s), 0444);
}

// Sources that go between the collection and the copies: copies that fail in the middle of a batch.
void RemoveSomeSources(const QString& s, const TRsBackupList& src, const TBackupIndexLists& lists)
{
    for (qsizetype k = 3; k < lists.FileNewIndexList.size(); k += 11)
        ::unlink(Native(s + u'/' + src.Items(lists.FileNewIndexList.at(k)).RelativePath()).c_str());
}

// A run's lines with the trees' own paths made alike, so that runs on other trees compare.
QStringList Anonymous(QStringList lines, const QString& s, const QString& d)
{
    for (QString& line : lines)
        line.replace(d, u"<dst>"_s).replace(s, u"<src>"_s);
    return lines;
}

struct CopyRun
{
    QStringList pane;
    QStringList log;
};

// Scans, collects, loses some sources, and executes a mirroring, verifying task.
CopyRun RunTask(const QString& s, const QString& d, const TCopyConcurrency& concurrency)
{
    TaskRun run(s, d, true, true);
    run.Scan();
    run.Collect();
    RemoveSomeSources(s, run.src, run.lists);
    run.Execute(false, concurrency);
    return {Anonymous(run.pane, s, d), Anonymous(run.Log(), s, d)};
}

// Every entry below root with its content (or "dir"), for comparing trees.
QStringList Contents(const QString& root)
{
    QStringList out;
    for (const QString& rel : ListTree(root))
        out.append(rel + u' ' + (rel.endsWith(u'/') ? u"dir"_s : QString::fromLatin1(ReadFile(root + u'/' + rel).toBase64())));
    return out;
}

QStringList TempFiles(const QString& root)
{
    return ListTree(root).filter(u".tsumiki-"_s);
}

} // namespace

Q_DECLARE_METATYPE(Disk)

class TestParallelCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SetTestLanguageTexts(); }
    void linesMatchTheOneThreadCopy_data();
    void linesMatchTheOneThreadCopy();
    void stopsAtRandomMoments_data();
    void stopsAtRandomMoments();
    void storageDecides_data();
    void storageDecides();
};

void TestParallelCopy::linesMatchTheOneThreadCopy_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("aloneFromBytes");
    QTest::addColumn<Disk>("disk");
    QTest::newRow("2 threads") << 2 << qint64(-1) << Disk::Local;
    QTest::newRow("8 threads") << 8 << qint64(-1) << Disk::Local;
    QTest::newRow("4 threads, large files alone") << 4 << qint64(1 << 20) << Disk::Local;
    // No permission bits: the task's one note comes with the first file copied, in its place.
    QTest::newRow("4 threads onto FAT") << 4 << qint64(-1) << Disk::Fat;
}

void TestParallelCopy::linesMatchTheOneThreadCopy()
{
    QFETCH(int, threads);
    QFETCH(qint64, aloneFromBytes);
    QFETCH(Disk, disk);
    QTemporaryDir tmp;
    std::unique_ptr<DiskImage> image;
    QString dstRoot = tmp.path();
    TreeShape shape;
    if (disk == Disk::Fat) {
        image = std::make_unique<DiskImage>(DiskImage::Kind::Fat, 64 << 20);
        if (!image->isMounted())
            QSKIP(qPrintable(image->reason()));
        dstRoot = image->path();
        shape = {0, false, false, 512 << 10};
    }
    const QString s1 = tmp.path() + u"/s1"_s;
    const QString s2 = tmp.path() + u"/s2"_s;
    const QString d1 = dstRoot + u"/d1"_s;
    const QString d2 = dstRoot + u"/d2"_s;
    QVERIFY(MakeTrees(s1, d1, shape) && MakeTrees(s2, d2, shape));

    const CopyRun one = RunTask(s1, d1, {1, -1});
    const CopyRun many = RunTask(s2, d2, {threads, aloneFromBytes});
    QCOMPARE(many.log, one.log);
    QCOMPARE(many.pane, one.pane);
    QCOMPARE(Contents(d2), Contents(d1));
    QVERIFY(TempFiles(d2).isEmpty());

    // What the comparison rests on: copies new and old, failures in the middle, verifications,
    // deletions.
    const QString errorNew = u"LogFileErrorNew "_s;
    QVERIFY(one.log.filter(u"LogFileNew "_s).size() > 50);
    QVERIFY(one.log.filter(u"LogFileOverwrite "_s).size() > 5);
    QVERIFY(one.log.filter(errorNew).size() > 5);
    QVERIFY(one.log.filter(u"LogFileVerify "_s).size() > 50);
    QVERIFY(one.log.filter(u"LogFileDelete "_s).size() >= 6);
    QCOMPARE(one.log.filter(LogPermissionsNotKept).size(), disk == Disk::Fat ? 1 : 0);
    if (disk == Disk::Fat) {
        const qsizetype note = one.log.indexOf(LogPermissionsNotKept + u" <dst>"_s);
        QVERIFY(note >= 0 && one.log.at(note + 1).startsWith(u"LogFile"_s));
    }
    // QTemporaryDir cannot remove names that are not UTF-8.
    QVERIFY(platform::removeDirectoryTree(PathViewOf(tmp.path())));
}

void TestParallelCopy::stopsAtRandomMoments_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("aloneFromBytes");
    QTest::newRow("one thread") << 1 << qint64(-1);
    QTest::newRow("4 threads") << 4 << qint64(-1);
    QTest::newRow("3 threads, large files alone") << 3 << qint64(1 << 20);
}

// The run's stop flag is set once a random number of bytes has been copied, whatever the copies are
// doing then. Afterwards: no temporary file; every file is either as it was or a whole copy of its
// source, and a whole copy has its line; the lines keep the listing's order, the ones before the
// first item without a line are all there, and only the copy the stop found oldest may have been
// cut short. The progress counts each line once.
void TestParallelCopy::stopsAtRandomMoments()
{
    QFETCH(int, threads);
    QFETCH(qint64, aloneFromBytes);
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator rng(seed);
    const QString cancelled = ReasonText(ECANCELED);
    for (int round = 0; round < 8; ++round) {
        const QString context = u"seed %1, round %2"_s.arg(seed).arg(round);
        QTemporaryDir tmp;
        const QString s = tmp.path() + u"/s"_s;
        const QString d = tmp.path() + u"/d"_s;
        QVERIFY(MakeTrees(s, d, {4, false, true, 2 << 20}));
        const QStringList before = Contents(d);
        TaskRun run(s, d);
        run.Scan();
        run.Collect();
        QStringList order; // the copies in the order of their lines
        qint64 bytes = 0;
        for (const QList<qint32>* list : {&run.lists.FileNewIndexList, &run.lists.FileOverwriteIndexList}) {
            for (const qint32 i : *list) {
                order.append(run.src.Items(i).RelativePath());
                bytes += run.src.Items(i).Size();
            }
        }
        const qint64 threshold = qint64(rng.bounded(quint64(bytes)));

        auto* worker = new TDoBackupThread(&run.src, &run.dst, &run.taskList, 0, &run.lists, &run.taskList.LogList,
                                           run.BreakFunction(), &run.stopFlag, false,
                                           TCopyConcurrency{threads, aloneFromBytes});
        QSignalSpy done(worker, &TRsThread::done);
        std::atomic<bool> quit{false};
        std::thread watcher([&] {
            while (!quit.load()) {
                if (qint64(worker->BytesDone()) >= threshold) {
                    run.stopFlag = true;
                    return;
                }
                std::this_thread::yield();
            }
        });
        worker->start();
        const bool ended = QTest::qWaitFor([&] { return done.count() == 1; }, 60000);
        quit = true;
        watcher.join();
        QVERIFY2(ended, qPrintable(context));
        const qint64 itemsDone = worker->ItemsDone();
        StopAndFreeThread(worker);

        // A copy left behind by a stop removes its temporary file when its call returns.
        QTRY_VERIFY2(TempFiles(d).isEmpty(), qPrintable(context));
        const QStringList log = run.Log();
        QCOMPARE(itemsDone, log.size());
        QList<qsizetype> positions;
        QSet<QString> copied;
        qsizetype cancelledAt = -1;
        for (const QString& line : log) {
            const QStringList words = line.split(u' ');
            if (!words.first().startsWith(u"LogFile"_s))
                continue;
            const qsizetype at = order.indexOf(words.at(1));
            QVERIFY2(at >= 0, qPrintable(context + u": "_s + line));
            positions.append(at);
            if (!words.first().contains(u"Error"_s))
                copied.insert(words.at(1));
            else if (line.endsWith(cancelled))
                cancelledAt = at;
        }
        QVERIFY2(std::is_sorted(positions.cbegin(), positions.cend())
                     && std::adjacent_find(positions.cbegin(), positions.cend()) == positions.cend(),
                 qPrintable(context));
        qsizetype prefix = 0;
        while (prefix < positions.size() && positions.at(prefix) == prefix)
            ++prefix;
        QVERIFY2(log.filter(cancelled).size() <= 1, qPrintable(context + u'\n' + log.filter(cancelled).join(u'\n')));
        // Every copy before the one cut short has its line.
        QVERIFY2(cancelledAt < prefix, qPrintable(context + u'\n' + log.join(u'\n')));
        for (const QString& rel : std::as_const(order)) {
            const QByteArray now = ReadFile(d + u'/' + rel);
            const bool whole = Exists(d + u'/' + rel) && now == ReadFile(s + u'/' + rel);
            QVERIFY2(whole == copied.contains(rel), qPrintable(context + u": "_s + rel));
            if (!whole) {
                const QString was = before.filter(rel + u' ').value(0);
                QCOMPARE(Exists(d + u'/' + rel) ? rel + u' ' + QString::fromLatin1(now.toBase64()) : QString(), was);
            }
        }
    }
}

void TestParallelCopy::storageDecides_data()
{
    QTest::addColumn<QString>("disk");
    QTest::newRow("tmpfs") << u"tmpfs"_s;
    QTest::newRow("FAT") << u"fat"_s;
}

// A file system in memory takes copies side by side and never copies a file alone; a FUSE driver
// gets one copy at a time.
void TestParallelCopy::storageDecides()
{
    QFETCH(QString, disk);
    QTemporaryDir tmp;
    std::unique_ptr<testsupport::SmallTmpfs> tmpfs;
    std::unique_ptr<DiskImage> image;
    QString path;
    if (disk == u"tmpfs"_s) {
        tmpfs = std::make_unique<testsupport::SmallTmpfs>(1 << 20);
        if (!tmpfs->isMounted())
            QSKIP(qPrintable(tmpfs->reason()));
        path = tmpfs->path();
    } else {
        image = std::make_unique<DiskImage>(DiskImage::Kind::Fat, 40 << 20);
        if (!image->isMounted())
            QSKIP(qPrintable(image->reason()));
        path = image->path();
    }
    const platform::StorageKind kind = platform::describeStorage(PathViewOf(path));
    QVERIFY(kind.found);
    const bool fuse = platform::describeFileSystem(PathViewOf(path)).typeName.starts_with("fuse");
    QCOMPARE(kind.remote, fuse);
    const TCopyConcurrency both = ChooseCopyConcurrency(path, path);
    const TCopyConcurrency onlyDestination = ChooseCopyConcurrency(tmp.path(), path);
    if (fuse) {
        QCOMPARE(both.threads, 1);
        QCOMPARE(onlyDestination.threads, 1);
    } else {
        QVERIFY(both.threads > 1);
    }
    if (disk == u"tmpfs"_s) {
        QVERIFY(!kind.rotational);
        QCOMPARE(both.aloneFromBytes, qint64(-1));
    }
}

QTEST_GUILESS_MAIN(TestParallelCopy)
#include "tst_parallelcopy.moc"
