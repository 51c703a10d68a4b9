// The list of recent files: its order, each file once under any written form
// of its path, ten at most, and recent.ini read back as written, or as an
// empty list when it is damaged.

#include "recent_files.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A folder of files a…l, a folder "sub", and "link" pointing at a.
struct Files {
    QTemporaryDir dir;
    Files()
    {
        // Twelve files, a to l, so the rows that add up to eleven distinct names each find an
        // existing file.
        for (char c = 'a'; c <= 'l'; ++c)
            writeFile(dir.filePath(QString(QLatin1Char(c))), "x");
        QDir(dir.path()).mkdir(u"sub"_s);
        // The link resolves to the same file as "@/a", which the symbolic-link row and
        // updateAndRemove rely on.
        QFile::link(dir.filePath(u"a"_s), dir.filePath(u"link"_s));
    }
    // "@" stands for the folder.
    QString path(QString name) const { return name.replace(u"@"_s, dir.path()); }
};

// Every entry built here is a Text entry; only the encoding and place vary, defaulting to
// Windows1251 and an empty place, so the entries the list stores can be compared with what it is
// given.
RecentFile entry(const QString &path, Encoding encoding = Encoding::Windows1251, ViewPlace place = {})
{
    return {path, DocumentKind::Text, encoding, place};
}

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the names added, in order, and the paths() expected afterwards; "@" is
    // replaced by the folder in both.
    void add_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("latest first") << QStringList{u"@/a"_s, u"@/b"_s, u"@/c"_s}
                                      << QStringList{u"@/c"_s, u"@/b"_s, u"@/a"_s};
        QTest::newRow("again goes first, once") << QStringList{u"@/a"_s, u"@/b"_s, u"@/a"_s}
                                                << QStringList{u"@/a"_s, u"@/b"_s};
        // Eleven distinct files and a cap of ten: "@/a", the oldest, drops out.
        QTest::newRow("eleven keep the last ten")
            << QStringList{u"@/a"_s, u"@/b"_s, u"@/c"_s, u"@/d"_s, u"@/e"_s, u"@/f"_s,
                           u"@/g"_s, u"@/h"_s, u"@/i"_s, u"@/j"_s, u"@/k"_s}
            << QStringList{u"@/k"_s, u"@/j"_s, u"@/i"_s, u"@/h"_s, u"@/g"_s,
                           u"@/f"_s, u"@/e"_s, u"@/d"_s, u"@/c"_s, u"@/b"_s};
        // Re-adding "@/a" as the eleventh add moves it to the front, so when "@/k" pushes the list
        // past ten it is "@/b" that drops, leaving k, a, then j down to c.
        QTest::newRow("the first again after ten others stays")
            << QStringList{u"@/a"_s, u"@/b"_s, u"@/c"_s, u"@/d"_s, u"@/e"_s, u"@/f"_s,
                           u"@/g"_s, u"@/h"_s, u"@/i"_s, u"@/j"_s, u"@/a"_s, u"@/k"_s}
            << QStringList{u"@/k"_s, u"@/a"_s, u"@/j"_s, u"@/i"_s, u"@/h"_s,
                           u"@/g"_s, u"@/f"_s, u"@/e"_s, u"@/d"_s, u"@/c"_s};
        // "@/sub/../a" and "@/./b" name files already listed, so each replaces the earlier entry
        // and takes the front with its own spelling.
        QTest::newRow("dot and dot-dot forms count once, latest form kept")
            << QStringList{u"@/a"_s, u"@/b"_s, u"@/sub/../a"_s, u"@/./b"_s}
            << QStringList{u"@/./b"_s, u"@/sub/../a"_s};
        // The link resolves to "@/a", so adding it replaces that entry and only the link spelling
        // remains.
        QTest::newRow("a symbolic link is its file") << QStringList{u"@/a"_s, u"@/link"_s}
                                                     << QStringList{u"@/link"_s};
        // These files do not exist, so they match by their normalized path: "@/sub/../gone"
        // replaces "@/gone", while "@/gone2" is a separate entry.
        QTest::newRow("missing files by their clean form")
            << QStringList{u"@/gone"_s, u"@/sub/../gone"_s, u"@/gone2"_s}
            << QStringList{u"@/gone2"_s, u"@/sub/../gone"_s};
        // Case is not folded: "@/A" and "@/a" stay as two entries.
        QTest::newRow("case differs: another file") << QStringList{u"@/a"_s, u"@/A"_s}
                                                    << QStringList{u"@/A"_s, u"@/a"_s};
    }
    void add()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, listed);
        // Built for each row, so every case starts from a fresh folder.
        const Files files;
        RecentFiles list;
        for (const QString &name : added)
            list.add(entry(files.path(name)));
        QStringList expected;
        for (const QString &name : listed)
            expected << files.path(name);
        QCOMPARE(list.paths(), expected);
    }

    // A close updates the entry where it stands, under any written form, and
    // never brings back a file that has left the list.
    void updateAndRemove()
    {
        const Files files;
        RecentFiles list;
        // "a" is added first and "b" second, so "b" stands at index 0 and "a" at index 1.
        list.add(entry(files.path(u"@/a"_s)));
        list.add(entry(files.path(u"@/b"_s)));
        // The link form finds the entry of "@/a" and changes its encoding and place where it
        // stands, without moving it to the front.
        QVERIFY(list.update(files.path(u"@/link"_s), Encoding::Koi8R, {3, 5, 1}));
        QCOMPARE(list.entries().at(1), entry(files.path(u"@/a"_s), Encoding::Koi8R, {3, 5, 1}));
        QCOMPARE(list.entries().at(0), entry(files.path(u"@/b"_s)));
        // A path not in the list returns false and adds nothing, as the next comparison shows.
        QVERIFY(!list.update(files.path(u"@/c"_s), Encoding::Utf8, {}));
        QCOMPARE(list.paths(), QStringList({files.path(u"@/b"_s), files.path(u"@/a"_s)}));
        // "@/sub/../b" matches the stored "@/b" and returns true; the second remove finds nothing
        // and returns false.
        QVERIFY(list.remove(files.path(u"@/sub/../b"_s)));
        QVERIFY(!list.remove(files.path(u"@/b"_s)));
        QCOMPARE(list.paths(), QStringList{files.path(u"@/a"_s)});
    }

    void roundTrip()
    {
        RecentFiles list;
        list.add({u"/tmp/обычный.txt"_s, DocumentKind::Text, Encoding::Windows1251, {0, 0, 0}});
        // A path with a tab, a newline, a CR and backslashes, which format() must escape to keep
        // one entry per line.
        list.add({u"/tmp/с\tтабуляцией\nи строкой\r/a\\b\\n.html"_s, DocumentKind::Html, Encoding::Utf16Be,
                  {12, 7, 3}});
        list.add({u"/tmp/R&D \\ «кавычки».log"_s, DocumentKind::Text, Encoding::Cp866,
                  {qint64(3) << 32, 0, 1'000'000}});
        const QByteArray bytes = list.format();
        // One first line plus three entries gives four '\n', so none of the line ends inside the
        // second path is written raw.
        QCOMPARE(bytes.count('\n'), 4);
        QCOMPARE(RecentFiles::parse(bytes), list);
        // An empty list formats to bytes that parse back to an empty list.
        QCOMPARE(RecentFiles::parse(RecentFiles().format()), RecentFiles());
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("paths");
        // Only this exact first line is accepted; another version number or a CR LF ending rejects
        // the whole file.
        const QByteArray header = "Kestrova Quillora recent files 1\n";
        // A line of six tab-separated fields: kind, encoding number, three place numbers and the
        // path.
        const QByteArray good = "text\t0\t1\t2\t3\t/good\n";
        // Without a valid first line the result is empty, whatever follows.
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("no first line") << QByteArray(good) << QStringList();
        QTest::newRow("another version") << "Kestrova Quillora recent files 2\n" + good << QStringList();
        QTest::newRow("first line with CR LF") << "Kestrova Quillora recent files 1\r\n" + good << QStringList();
        QTest::newRow("binary") << QByteArray("\x00\xff\x01\n\n", 5) << QStringList();
        // A missing final line end still reads the last entry.
        QTest::newRow("good, no last line end") << header + good.chopped(1) << QStringList{u"/good"_s};
        // From here on, each bad line is skipped on its own; the good line after it is still read.
        QTest::newRow("too few fields") << header + "text\t0\t1\t2\t/p\n" + good << QStringList{u"/good"_s};
        QTest::newRow("unknown kind") << header + "rtf\t0\t1\t2\t3\t/p\n" + good << QStringList{u"/good"_s};
        QTest::newRow("encoding out of range") << header + "text\t7\t1\t2\t3\t/p\n" + good << QStringList{u"/good"_s};
        QTest::newRow("negative place") << header + "text\t0\t-1\t2\t3\t/p\n" + good << QStringList{u"/good"_s};
        QTest::newRow("not a number") << header + "text\t0\tx\t2\t3\t/p\n" + good << QStringList{u"/good"_s};
        QTest::newRow("empty path") << header + "text\t0\t1\t2\t3\t\n" + good << QStringList{u"/good"_s};
        // The bytes are a backslash then 't', an escape the path field does not accept.
        QTest::newRow("unknown escape") << header + "text\t0\t1\t2\t3\t/p\\t\n" + good << QStringList{u"/good"_s};
        QTest::newRow("backslash last") << header + "text\t0\t1\t2\t3\t/p\\\n" + good << QStringList{u"/good"_s};
        QTest::newRow("not UTF-8") << header + "text\t0\t1\t2\t3\t/\xcf\xf0\n" + good << QStringList{u"/good"_s};
        // The later line for the same path is dropped, not merged into the first.
        QTest::newRow("same file twice keeps the first")
            << header + good + "html\t1\t0\t0\t0\t/good\n" << QStringList{u"/good"_s};
        QByteArray twelve = header;
        QStringList ten;
        // Twelve lines /f0 to /f11; lines are kept in file order up to ten, so f0 to f9 remain.
        for (int i = 0; i < 12; ++i) {
            twelve += "text\t0\t0\t0\t0\t/f" + QByteArray::number(i) + '\n';
            if (i < 10)
                ten << u"/f%1"_s.arg(i);
        }
        QTest::newRow("twelve lines keep ten") << twelve << ten;
        // A header, a good line and kRecentFileLimit newlines exceed the bound, so the whole input
        // is rejected, good line included.
        QTest::newRow("larger than the bound")
            << header + good + QByteArray(kRecentFileLimit, '\n') << QStringList();
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, paths);
        const RecentFiles list = RecentFiles::parse(bytes);
        QCOMPARE(list.paths(), paths);
        // Whatever the input, parse yields at most kMax entries.
        QVERIFY(list.entries().size() <= RecentFiles::kMax);
    }

    void caption_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        // Index 0 gets the key "&1", and index 8 gets "&9".
        QTest::newRow("first") << 0 << u"/home/a.txt"_s << u"&1 /home/a.txt"_s;
        QTest::newRow("ninth") << 8 << u"/home/a.txt"_s << u"&9 /home/a.txt"_s;
        // Index 9, the tenth, gets no key, only the path.
        QTest::newRow("tenth, no key") << 9 << u"/home/a.txt"_s << u"/home/a.txt"_s;
        // Each "&" in the path is doubled so the menu shows it literally; "&&" becomes "&&&&".
        QTest::newRow("ampersands doubled") << 1 << u"/R&D/&&.txt"_s << u"&2 /R&&D/&&&&.txt"_s;
        QTest::newRow("tenth with ampersand") << 9 << u"/R&D"_s << u"/R&&D"_s;
    }
    void caption()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(RecentMenuCaption(index, path), caption);
    }
};

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "test_recent_files.moc"
