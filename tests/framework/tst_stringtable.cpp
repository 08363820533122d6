#include "stringtable.h"
#include "testutils.h"

#include <QApplication>
#include <QTest>

class TestStringTable : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void builtInTableHasProductTitle();
    void noIdStandsInTwoTables();
};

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
    QVERIFY(!tables.isEmpty());
    for (const QString &table : tables) {
        QFile file(dir.filePath(table));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab <= 0 || line.startsWith('#'))
                continue;
            const QString id = QString::fromLatin1(line.left(tab));
            if (tableOf.contains(id))
                clashes << id + QStringLiteral(": ") + tableOf.value(id) + QStringLiteral(", ") + table;
            tableOf.insert(id, table);
        }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
}

QVX_TEST_MAIN(TestStringTable)
#include "tst_stringtable.moc"
