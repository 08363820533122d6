#include "messageids.h"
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
    void everyNamedIdHasText();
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

// The program looks its texts up by the named ids; one without a text would show an empty box.
// Two names for one id would let the same text drift under two meanings.
void TestStringTable::everyNamedIdHasText()
{
    QStringList missing;
    QHash<int, QString> nameOf;
    for (const MessageId::Entry &entry : MessageId::kAll) {
        const QString name = QString::fromLatin1(entry.name);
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

QVX_TEST_MAIN(TestStringTable)
#include "tst_stringtable.moc"
