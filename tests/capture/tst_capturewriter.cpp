// The files a capture leaves behind, read back by the program's own readers: what the
// capture writes is what the import of a converted scenario has to understand.
#include "animationscenario.h"
#include "capturewriter.h"
#include "qvx2doc.h"
#include "scenario/filesizelimit.h"
#include "testutils.h"

#include <QtTest>

// One test writes a scenario and its animation file and parses both with the readers; the other
// makes a write fail and looks at what is left on disk.
class TestCaptureWriter : public QObject
{
    Q_OBJECT
private slots:
    void readBackByTheScenarioReaders_data();
    void readBackByTheScenarioReaders();
    void fullDiskLeavesNoFinishedLookingFile_data();
    void fullDiskLeavesNoFinishedLookingFile();
};

void TestCaptureWriter::readBackByTheScenarioReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("aspect");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<int>("colourIndex");
    QTest::newRow("WXGA, dark red") << "PPT_CONV" << 1 << quint32(0x7F0000) << 1;
    QTest::newRow("XGA, white, lower-case name") << "talk" << 0 << quint32(0xFFFFFF) << 15;
    // The name holds %1 and %2, the place markers of QString::arg, so a header built by filling a
    // template must not substitute inside the name.
    QTest::newRow("name holding a percent sign") << "A%2B%1" << 0 << quint32(0x000000) << 0;
}

void TestCaptureWriter::readBackByTheScenarioReaders()
{
    QFETCH(QString, name);
    QFETCH(int, aspect);
    QFETCH(quint32, colour);
    QFETCH(int, colourIndex);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = box.filePath(QStringLiteral("OUT.SIT"));
    const QString rvx = box.filePath(QStringLiteral("SLIDE002.RVX"));

    CCaptureWriter writer;
    writer.SetHeaderValues(aspect, colour);
    QVERIFY(writer.OpenScenarioFile(sit, name));
    QVERIFY(writer.WriteScenarioLine(QStringLiteral("SLIDE001.JPG,SLIDE001.JPS,1,AUTO,0001,COVR_LE  \n")));
    QVERIFY(writer.WriteScenarioLine(QStringLiteral("*ANIMATION=SLIDE002.RVX,1\n")));
    // The animation file is opened while the scenario is still open, so the writer has to keep two
    // outputs apart: closing the animation must leave the scenario ready to be closed in turn.
    QVERIFY(writer.OpenAnimationFile(rvx, 2));
    QVERIFY(writer.WriteAnimationLine(QStringLiteral("SLIDE002.JPG,MANU,0000,RAND     ,0000,0000,1024,0768\n")));
    QVERIFY(writer.WriteAnimationLine(QStringLiteral("SHAPE001.JPG,MANU,0000,WIPE_UP  ,0010,0020,0030,0040\n")));
    QVERIFY(writer.CloseAnimationFile());
    QVERIFY(writer.CloseScenarioFile());

    CQVX2Doc doc;
    QCOMPARE(doc.ReadScenario(sit), int(CQVX2Doc::LoadOk));
    QCOMPARE(doc.m_header.m_strName, name.toUpper());
    QCOMPARE(doc.m_header.m_nAspect, aspect);
    // Aspect 1 (WXGA) goes with version 03.00 and aspect 0 (XGA) with 02.00.
    QCOMPARE(doc.m_header.m_strVersion, aspect == 1 ? QStringLiteral("03.00") : QStringLiteral("02.00"));
    // The colour comes back as an index, not as RGB: 0x7F0000 gives 1, white 15 and black 0.
    QCOMPARE(doc.m_header.m_nBgColor, colourIndex);
    QCOMPARE(doc.m_header.m_strPlayMode, QStringLiteral("MAIN"));
    QVERIFY(CScenarioHeader::IsMusicOff(doc.m_header.m_strMusic));
    // The closing [/Data] mark is kept as the last entry, so the list is one longer than the rows
    // written.
    QCOMPARE(doc.m_listDataLines,
             QStringList({QStringLiteral("SLIDE001.JPG,SLIDE001.JPS,1,AUTO,0001,COVR_LE  "),
                          QStringLiteral("*ANIMATION=SLIDE002.RVX,1"), QStringLiteral("[/Data]")}));

    CQVX2Doc animationHeader;
    QCOMPARE(animationHeader.ReadScenario(rvx), int(CQVX2Doc::LoadOk));
    QCOMPARE(animationHeader.m_header.m_strName, QStringLiteral("SLIDE002"));
    QCOMPARE(animationHeader.m_header.m_nAspect, aspect);
    QCOMPARE(animationHeader.m_header.m_strPlayMode, QStringLiteral("ANIMATION"));
    CAnimationScenario animation;
    // Both lines written count as shapes: the first, for the whole slide picture at 1024 by 768,
    // is entry 0.
    QCOMPARE(animation.ReadShapeList(rvx), 2);
    QCOMPARE(animation.ShapeAt(0)->FormatLine(), QStringLiteral("SLIDE002.JPG,MANU,0000,RAND     ,0000,0000,1024,0768"));
    QCOMPARE(animation.ShapeAt(1)->FormatLine(), QStringLiteral("SHAPE001.JPG,MANU,0000,WIPE_UP  ,0010,0020,0030,0040"));
    QCOMPARE(boxes.ids(), QList<int>());
}

void TestCaptureWriter::fullDiskLeavesNoFinishedLookingFile_data()
{
    QTest::addColumn<bool>("animation");
    QTest::newRow("scenario file") << false;
    QTest::newRow("animation scenario") << true;
}

// A disk that fills up while a capture writes: the failure is reported, and the file an
// earlier capture left stays as it was instead of a cut-off one that looks finished.
void TestCaptureWriter::fullDiskLeavesNoFinishedLookingFile()
{
    QFETCH(bool, animation);
    testutils::Sandbox box;
    // Both data rows use this same path, with content already there, so a changed or missing old
    // file shows up at the end.
    const QString path = box.write(QStringLiteral("OUT.SIT"), "from an earlier capture\n");
    CCaptureWriter writer;
    bool written = true;
    {
        FileSizeLimit full(120); // the header fits, the first row does not
        if (animation) {
            // The calls are chained with &&, so the first failure ends the chain and the close may
            // not run. The test does not fix which call has to fail, just that one does.
            written = writer.OpenAnimationFile(path, 1)
                      && writer.WriteAnimationLine(
                          QStringLiteral("SLIDE001.JPG,MANU,0000,NONE     ,0000,0000,1024,0768\n"))
                      && writer.CloseAnimationFile();
        } else {
            written = writer.OpenScenarioFile(path, QStringLiteral("OUT"))
                      && writer.WriteScenarioLine(
                          QStringLiteral("SLIDE001.JPG,SLIDE001.JPS,1,AUTO,0001,NONE     \n"))
                      && writer.CloseScenarioFile();
        }
        // Abandon runs while the size limit still holds and before the file is read, so giving up
        // must not put anything half-written in place of the old file either.
        writer.Abandon();
    }
    QVERIFY(!written);
    QCOMPARE(box.read(QStringLiteral("OUT.SIT")), QByteArray("from an earlier capture\n"));
}

QVX_TEST_MAIN(TestCaptureWriter)
#include "tst_capturewriter.moc"
