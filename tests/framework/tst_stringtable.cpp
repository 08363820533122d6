/*
 * Checks the program's text tables: how a table is parsed, whether the built-in tables fit
 * together and cover the named ids, and which override files are accepted. For the override tests
 * makeRcc() builds a small, valid resource file in memory. Each damaged row but the last cuts that
 * file short or overwrites one 32-bit number in it, so a refusal can be traced to a single defect.
 * The last test loads the same file undamaged, which shows that the builder itself is right.
 */
#include "messageids.h"
#include "resourcefilecheck.h"
#include "stringtable.h"
#include "testutils.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QtEndian>

class TestStringTable : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void builtInTableHasProductTitle();
    void noIdStandsInTwoTables();
    void everyNamedIdHasText();
    void damagedOverrideIsRefused_data();
    void damagedOverrideIsRefused();
    // QtTest runs the slots in the order declared here, so the one test that loads an override
    // comes after those that expect :/override/strings to be empty.
    void wellFormedOverrideIsUsed();
};

namespace {

// A binary resource file as Qt's resource compiler writes it (format 3): the folder
// "strings" holding "o.tsv" with `table`. Offsets of the parts a test damages are returned.
struct Rcc
{
    QByteArray bytes;
    int treeAt = 0;      // the tree's offset in the file
    int dataAt = 0;      // the data block of o.tsv
};

// Overwrites four bytes in place; at + 4 must not exceed the size of b.
void put32(QByteArray &b, int at, quint32 v) { qToBigEndian(v, b.data() + at); }

QByteArray be32(quint32 v) { QByteArray b(4, 0); qToBigEndian(v, b.data()); return b; }
QByteArray be16(quint16 v) { QByteArray b(2, 0); qToBigEndian(v, b.data()); return b; }

// An entry is a 16-bit length in UTF-16 units, a 32-bit hash and the units themselves, all
// big-endian. Qt finds the children of a folder by this hash, so it must be computed just as Qt
// does it. "strings" takes 2 + 4 + 7 * 2 = 20 bytes.
QByteArray nameEntry(const QString &name)
{
    quint32 h = 0;
    for (const QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xf0000000) >> 23;
        h &= 0x0fffffff;
    }
    QByteArray b = be16(quint16(name.size())) + be32(h);
    for (const QChar c : name)
        b += be16(c.unicode());
    return b;
}

// The parts follow each other as header, data, names and tree. Offsets in the header count from
// the start of the file, those in the tree from the start of the names or of the data.
Rcc makeRcc(const QByteArray &table)
{
    Rcc rcc;
    // A data block starts with its own length, which is the number the "data block past the end"
    // row overwrites.
    const QByteArray data = be32(quint32(table.size())) + table;
    const QByteArray strings = nameEntry(QStringLiteral("strings"));
    const QByteArray names = strings + nameEntry(QStringLiteral("o.tsv"));
    // The header's length: the four-byte mark and five 32-bit numbers.
    const int dataOffset = 24;
    const int namesOffset = dataOffset + int(data.size());
    const int treeOffset = namesOffset + int(names.size());
    const QByteArray stamp(8, 0);
    QByteArray tree;
    // A folder node is name offset (4 bytes), flags (2), number of children (4), index of the
    // first child (4) and time stamp (8), 22 bytes in all. The root's child is node 1, whose child
    // is node 2.
    tree += be32(0) + be16(2) + be32(1) + be32(1) + stamp;                              // root
    tree += be32(0) + be16(2) + be32(1) + be32(2) + stamp;                              // strings
    // A file node has the same 22 bytes, but two 16-bit locale fields and the data offset replace
    // the child fields, so the data offset stands at byte 10. The name offset is the length of the
    // "strings" entry before it.
    tree += be32(quint32(strings.size())) + be16(0) + be16(0) + be16(1) + be32(0) + stamp; // o.tsv
    rcc.bytes = QByteArray("qres") + be32(3) + be32(treeOffset) + be32(dataOffset) + be32(namesOffset) + be32(0)
                + data + names + tree;
    rcc.treeAt = treeOffset;
    rcc.dataAt = dataOffset;
    return rcc;
}

} // namespace

void TestStringTable::parse_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("1031\tQuovia Show Weaver2\n") << 1031 << "Quovia Show Weaver2";
    QTest::newRow("escaped line break") << QByteArray("7\tone\\ntwo\n") << 7 << "one\ntwo";
    QTest::newRow("CRLF line end") << QByteArray("8\tx\r\n") << 8 << "x";
    QTest::newRow("comment and blank lines skipped")
        << QByteArray("# note\n\n9\tnine\n") << 9 << "nine";
    QTest::newRow("Japanese text") << QByteArray("1037\t画像ファイル\n") << 1037 << "画像ファイル";
}

void TestStringTable::parse()
{
    QFETCH(QByteArray, table);
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(StringTable::parse(table).value(id), text);
}

void TestStringTable::builtInTableHasProductTitle()
{
    QCOMPARE(StringTable::text(1031), QStringLiteral("Quovia Show Weaver2"));
}

// With an id in two tables the order of loading would decide which text shows.
void TestStringTable::noIdStandsInTwoTables()
{
    QHash<QString, QString> tableOf;
    QStringList clashes;
    const QDir dir(QStringLiteral(":/strings"));
    const QStringList tables = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files);
    // Without this an empty resource folder would let the test pass with nothing compared.
    QVERIFY(!tables.isEmpty());
    for (const QString &table : tables) {
        QFile file(dir.filePath(table));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            // Skips comments, lines without a tab and lines with nothing before the tab.
            if (tab <= 0 || line.startsWith('#'))
                continue;
            const QString id = QString::fromLatin1(line.left(tab));
            // An id that stands twice in one table is reported as well, with that table named
            // twice.
            if (tableOf.contains(id))
                clashes << id + QStringLiteral(": ") + tableOf.value(id) + QStringLiteral(", ") + table;
            tableOf.insert(id, table);
        }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
}

// The program looks its texts up by the named ids; one without a text would show an empty box.
// Two names for one id would let the same text drift under two meanings.
void TestStringTable::everyNamedIdHasText()
{
    QStringList missing;
    QHash<int, QString> nameOf;
    for (const MessageId::Entry &entry : MessageId::kAll) {
        const QString name = QString::fromLatin1(entry.name);
        // An entry covers a run of ids: id 100 with count 3 would stand for 100, 101 and 102.
        // Overlapping runs are therefore caught below, not just equal first ids.
        for (int id = entry.id; id < entry.id + entry.count; ++id) {
            if (!StringTable::contains(id) || StringTable::text(id).isEmpty())
                missing << name + QStringLiteral(" (") + QString::number(id) + u')';
            if (nameOf.contains(id))
                missing << QString::number(id) + QStringLiteral(" named twice: ") + nameOf.value(id) + u' ' + name;
            nameOf.insert(id, name);
        }
    }
    QVERIFY(!nameOf.isEmpty());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
}

void TestStringTable::damagedOverrideIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const Rcc good = makeRcc("999001\tfrom the file\n");
    const auto damaged = [&](int at, quint32 value) {
        QByteArray b = good.bytes;
        put32(b, at, value);
        return b;
    };
    // The size of a tree node, so the nodes start at treeAt, treeAt + 22 and treeAt + 44.
    constexpr int node = 22;
    // Keeps the root, whose child lies beyond the cut.
    QTest::newRow("cut short") << good.bytes.left(good.treeAt + node);
    QTest::newRow("header only") << good.bytes.left(12);
    QTest::newRow("unknown version") << damaged(4, 9);
    QTest::newRow("tree past the end") << damaged(8, 0x7fffffff);
    // Bytes 4, 8, 12 and 16 of the header hold the version and the offsets of tree, data and
    // names.
    QTest::newRow("names past the end") << damaged(16, quint32(good.bytes.size() + 1));
    QTest::newRow("child past the end") << damaged(good.treeAt + 10, 500);
    // 0x10000000 children of 22 bytes need more than 32 bits, so a size check in 32-bit arithmetic
    // would wrap round.
    QTest::newRow("too many children") << damaged(good.treeAt + 6, 0x10000000);
    // The first child of node 1 becomes node 1, and a walk down the tree would never end.
    QTest::newRow("folder that holds itself") << damaged(good.treeAt + node + 10, 1);
    QTest::newRow("name past the end") << damaged(good.treeAt + 2 * node, 0x7ffffff0);
    QTest::newRow("data block past the end") << damaged(good.dataAt, 0x7ffffff0);
    QTest::newRow("data offset past the end") << damaged(good.treeAt + 2 * node + 10, 0x7ffffff0);
    // 64 bytes, longer than the header, so length alone does not give it away.
    QTest::newRow("not a resource file") << QByteArray("[Autorun]\nA.SIT\n").repeated(4);
}

// Qt's resource reader trusts every offset of the file: a damaged file beside the program
// crashed it at start-up. Such a file is refused before Qt sees it.
void TestStringTable::damagedOverrideIsRefused()
{
    QFETCH(QByteArray, bytes);
    testutils::Sandbox box;
    const QString path = box.write(QStringLiteral("QVX2Res.rcc"), bytes);
    QVERIFY(!StringTable::loadOverride(path));
    // What the program reads after start-up still works.
    QCOMPARE(StringTable::text(1031), QStringLiteral("Quovia Show Weaver2"));
    QVERIFY(QDir(QStringLiteral(":/override/strings")).entryList().isEmpty());
}

void TestStringTable::wellFormedOverrideIsUsed()
{
    testutils::Sandbox box;
    const Rcc good = makeRcc("999001\tfrom the file\n");
    // Asks the checker directly first, which tells a wrong check from a failure in loading.
    QVERIFY(ResourceFileCheck::IsWellFormed(good.bytes));
    const QString path = box.write(QStringLiteral("QVX2Res.rcc"), good.bytes);
    QVERIFY(StringTable::loadOverride(path));
    QCOMPARE(StringTable::text(999001), QStringLiteral("from the file"));
}

QVX_TEST_MAIN(TestStringTable)
#include "tst_stringtable.moc"
