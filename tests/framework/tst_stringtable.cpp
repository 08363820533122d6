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

QVX_TEST_MAIN(TestStringTable)
#include "tst_stringtable.moc"
