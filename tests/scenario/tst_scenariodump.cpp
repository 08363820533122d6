// Golden files: what the readers make of small scenario folders, scenario files and
// animation scenarios, printed by the scenario-dump tool.
#include "testutils.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

// Each data row starts the dump program as a process of its own and compares what it prints with a
// stored text. The input name alone ties the two together, so a new case needs a row here and a
// file of that name in the expected folder.
class TestScenarioDump : public QObject
{
    Q_OBJECT

private slots:
    void matchesGoldenFile_data();
    void matchesGoldenFile();
};

void TestScenarioDump::matchesGoldenFile_data()
{
    // The string serves twice, as the program's argument and as the stem of the golden file:
    // NAMEKEY.SIT is compared with expected/NAMEKEY.SIT.txt, its own extension kept.
    QTest::addColumn<QString>("input");
    QTest::newRow("folder: CRLF, comments, CP932 row, lines after the end") << "SHOW1";
    QTest::newRow("NAME= line, unlisted colour, no grade file, no end line") << "NAMEKEY.SIT";
    QTest::newRow("[PROJECT] in capitals is not a scenario") << "CAPITALS.SIT";
    QTest::newRow("version 2.00 is another version") << "VERSION2.SIT";
    QTest::newRow("lower-case version key is broken") << "LOWERKEY.SIT";
    QTest::newRow("a name leaving the folder is broken") << "ESCAPE.SIT";
    QTest::newRow("animation scenario: first line as read, shapes upper-cased") << "SUBD0002.RVX";
}

void TestScenarioDump::matchesGoldenFile()
{
    QFETCH(QString, input);
    QProcess dump;
    // The inputs are bare names, so they resolve only from inside the fixture folder.
    dump.setWorkingDirectory(testutils::fixturePath("scenario"));
    dump.start(QStringLiteral(QVX_SCENARIO_DUMP), {input});
    // This is also false when the program could not be started, and errorString() then gives the
    // reason. The exit code means something only after this wait.
    QVERIFY2(dump.waitForFinished(30000), qPrintable(dump.errorString()));
    QCOMPARE(dump.exitCode(), 0);
    QFile golden(testutils::fixturePath("scenario/expected/" + input + ".txt"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QList<QByteArray> expected = golden.readAll().split('\n');
    const QList<QByteArray> actual = dump.readAllStandardOutput().split('\n');
    // The shared lines go first so that a failure shows the first line that differs. The sizes are
    // compared afterwards, which catches output that merely stops early or runs on.
    for (qsizetype i = 0; i < qMin(expected.size(), actual.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

QVX_TEST_MAIN(TestScenarioDump)
#include "tst_scenariodump.moc"
