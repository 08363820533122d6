// Presentations into scenarios: the import of a converted scenario (picture rows, animation
// rows, skipped rows and the failures), an animation cell copied into another scenario, and
// the whole insertion over scripted capture libraries.

#include "capturecalls.h"
#include "cellclipboard.h"
#include "celllistmodel.h"
#include "createdfile.h"
#include "filebrowsdlg.h"
#include "presentationimport.h"
#include "scriptedcapture.h"
#include "tst_cellsupport.h"

#include <QImageReader>
#include <QtTest>

using celltest::entries;
using celltest::OpenScenario;
using celltest::ScriptedCapture;
using celltest::writeConversion;
using celltest::writeBytes;
using celltest::writePicture;
using celltest::writePictureCell;

namespace {

// Returns the file column in row order, so one comparison checks names, order and number of rows
// together.
QStringList rowFiles(const CQVX2View &view)
{
    QStringList files;
    for (const CCellRecord &record : view.ScenarioRows())
        files << record.m_strFile;
    return files;
}

QStringList createdPaths(const CQVX2Doc &doc, bool folders)
{
    QStringList paths;
    for (const CCreatedFile &made : doc.CreatedFiles()) {
        if (made.IsFolder() == folders)
            paths << made.GetPath();
    }
    return paths;
}

// A scenario window's document whose host lets presentations be converted.
class ConvertingScenario : public OpenScenario
{
public:
    bool CanConvertPresentation(const QString &) override { return true; }
};

} // namespace

// Qt Test runs the private slots in declaration order, and a slot ending in _data fills the table
// for the slot of the same name. Each test builds its own sandbox, so none relies on scenario
// files left by another.
class TestPresentationImport : public QObject
{
    Q_OBJECT
private slots:
    void importsSlidesAtTheRow();
    void importFailures_data();
    void importFailures();
    void fullListStopsTheImport();
    void animationCellCopiedUnderItsOwnNumber();
    void insertPresentation_data();
    void insertPresentation();
    void pastedPresentationsTakeTheirRows();
    void failedNewScenarioLeavesNothing();
};

void TestPresentationImport::importsSlidesAtTheRow()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    OpenScenario s;
    const QString sit = celltest::writeScenario(box.path(), QStringLiteral("SCN0001"),
                                                {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE_NONE"),
                                                 QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE_NONE"),
                                                 QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE_NONE"),
                                                 QStringLiteral("DCSD0003.JPG,DCSD0003.JPS,1,AUTO,0030,NONE_NONE")});
    const QString data = box.filePath(QStringLiteral("SCN0001/SCN0001"));
    for (int n = 0; n < 4; ++n)
        writePictureCell(data, QStringLiteral("DCSD000%1.JPG").arg(n), Qt::gray);
    QVERIFY(s.open(sit));
    const QString conversion = box.mkdir(QStringLiteral("conv"));
    writeConversion(conversion);

    // After the names come the row to insert at and whether the deck was a .pptx. The converted
    // scenario holds a picture slide, an animated slide and a picture slide, hence three rows.
    QCOMPARE(s.view->ImportConvertedScenario(conversion, QStringLiteral("PPT_CONV"), 2, false), 3);
    s.view->WaitForThumbnails();
    // Old rows 0 and 1 stay, the new ones take rows 2 to 4, and old rows 2 and 3 move down to 5
    // and 6. Pictures and animations are numbered separately: the pictures go on after 0003, the
    // animation starts at SUBD0000.
    QCOMPARE(rowFiles(*s.view), QStringList({"DCSD0000.JPG", "DCSD0001.JPG", "DCSD0004.JPG",
                                             "*ANIMATION=SUBD0000", "DCSD0005.JPG", "DCSD0002.JPG",
                                             "DCSD0003.JPG"}));
    // One insertion for Undo, starting at the row.
    QCOMPARE(s.doc->m_nEditKind, 3);
    QCOMPARE(s.doc->m_nEditPos, 2);
    QCOMPARE(s.doc->m_nEditCount, 3);
    QVERIFY(s.doc->IsModified());

    // Picture cells carry their own names and the converted timings.
    const CCellRecord third = s.view->ScenarioRows().at(4);
    // Row 4 is the last inserted one: 2 + 2. MANU and 0010 differ from the AUTO and 0030 of the
    // scenario's own rows, so timings taken over from a neighbouring row would show up here.
    QCOMPARE(third.m_strThumb, QStringLiteral("DCSD0005.JPS"));
    QCOMPARE(third.m_strMode, QStringLiteral("MANU"));
    QCOMPARE(third.m_strTime, QStringLiteral("0010"));
    QCOMPARE(QImageReader(QDir(data).filePath(QStringLiteral("DCSD0004.JPG"))).size(), QSize(1024, 768));
    QVERIFY(QFile::exists(QDir(data).filePath(QStringLiteral("DCSD0005.JPS"))));

    // The animation cell: its scenario with line feeds only, its thumbnail, its frames.
    const QByteArray rvx = box.read(QStringLiteral("SCN0001/SCN0001/SUBD0000.RVX"));
    QVERIFY(!rvx.contains('\r'));
    // Matching both lines in one string proves that the shape follows its slide directly, with not
    // even a carriage return in between.
    QVERIFY(rvx.contains("\nSLIDE002.JPG,AUTO,0030,NONE_NONE,0000,0000,1024,0768\nSHAPE001.JPG,"));
    QVERIFY(rvx.endsWith("[/Data]\n"));
    // The frames sit in a folder named like the .RVX without its suffix and keep the file names
    // used inside the .RVX, so the scenario text can stay as it is when the cell gets another
    // number.
    QCOMPARE(entries(QDir(data).filePath(QStringLiteral("SUBD0000"))), QStringList({"SHAPE001.JPG", "SLIDE002.JPG"}));
    QCOMPARE(QImageReader(QDir(data).filePath(QStringLiteral("SUBD0000.JPS"))).size(), QSize(160, 120));

    // Everything made is registered, so that discarding the changes removes it.
    QCOMPARE(createdPaths(*s.doc, true), QStringList({QDir(data).filePath(QStringLiteral("SUBD0000"))}));
    const QStringList files = createdPaths(*s.doc, false);
    for (const char *name : {"DCSD0004.JPG", "DCSD0004.JPS", "DCSD0005.JPG", "SUBD0000.RVX", "SUBD0000.JPS",
                             "SUBD0000/SLIDE002.JPG", "SUBD0000/SHAPE001.JPG"})
        QVERIFY2(files.contains(QDir(data).filePath(QLatin1String(name))), name);
    QVERIFY(boxes.ids().isEmpty());
}

void TestPresentationImport::importFailures_data()
{
    // Column names and types have to match the QFETCH calls in importFailures(): "damage" selects
    // what is broken there, "rows" is what must be in the list afterwards and "messages" holds the
    // message ids in the order shown.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("pptx");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("no converted scenario") << "no sit" << false << QStringList() << QList<int>({1060});
    QTest::newRow("header damaged") << "empty line" << false << QStringList() << QList<int>({1060});
    // The first slide is already in when the second one's .RVX turns out to be missing. The import
    // stops there without taking that row back, and the third slide does not follow.
    QTest::newRow("animation scenario missing, .ppt")
        << "no rvx" << false << QStringList({"DCSD0000.JPG"}) << QList<int>({1007, 1005});
    // Same damage as above; the .pptx flag changes just the closing message, from 1005 to 1126.
    QTest::newRow("animation scenario missing, .pptx")
        << "no rvx" << true << QStringList({"DCSD0000.JPG"}) << QList<int>({1007, 1126});
    // Here the file can be opened, so the 1007 of a missing file stays out and the closing 1005
    // comes alone.
    QTest::newRow("animation scenario without data lines")
        << "empty rvx" << false << QStringList({"DCSD0000.JPG"}) << QList<int>({1005});
    // An unreadable picture does not stop the import. It uses up no number either: the third slide
    // becomes DCSD0000.JPG, not DCSD0001.JPG.
    QTest::newRow("unreadable slide picture skipped silently")
        << "bad picture" << false << QStringList({"*ANIMATION=SUBD0000", "DCSD0000.JPG"}) << QList<int>();
}

void TestPresentationImport::importFailures()
{
    QFETCH(QString, damage);
    QFETCH(bool, pptx);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, messages);
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    OpenScenario s;
    s.makeNew(box.path(), QStringLiteral("SCN0002"), 0);
    const QString conversion = box.mkdir(QStringLiteral("conv"));
    writeConversion(conversion);
    const QDir conv(QDir(conversion).filePath(QStringLiteral("PPT_CONV")));
    // These strings must match the "damage" column. There is no final else, so a misspelt one
    // would leave the conversion intact and the expected rows and messages would not be met. The
    // "empty line" case puts a blank line before [/Project] and leaves the data section well
    // formed.
    if (damage == QLatin1String("no sit"))
        QFile::remove(QDir(conversion).filePath(QStringLiteral("PPT_CONV.SIT")));
    else if (damage == QLatin1String("empty line"))
        writeBytes(QDir(conversion).filePath(QStringLiteral("PPT_CONV.SIT")),
                   "[Project]\nPPT_CONV\n\n[/Project]\n[Data]\nSLIDE001.JPG,SLIDE001.JPS,1,AUTO,0030,NONE_NONE\n[/Data]\n");
    else if (damage == QLatin1String("no rvx"))
        QFile::remove(conv.filePath(QStringLiteral("SLIDE002.RVX")));
    else if (damage == QLatin1String("empty rvx"))
        writeBytes(conv.filePath(QStringLiteral("SLIDE002.RVX")), "[Project]\nSLIDE002\n[/Project]\n[Data]\n");
    else if (damage == QLatin1String("bad picture"))
        writeBytes(conv.filePath(QStringLiteral("SLIDE001.JPG")), "not a picture");

    // Row -1 appends. A failed import returns the number of rows that did go in, 0 included, and
    // not a negative value.
    const int inserted = s.view->ImportConvertedScenario(conversion, QStringLiteral("PPT_CONV"), -1, pptx);
    QCOMPARE(inserted, int(rows.size()));
    QCOMPARE(rowFiles(*s.view), rows);
    QCOMPARE(boxes.ids(), messages);
    // Rows inserted before the import stopped stay one insertion.
    if (inserted > 0) {
        QCOMPARE(s.doc->m_nEditPos, 0);
        QCOMPARE(s.doc->m_nEditCount, inserted);
    }
}

void TestPresentationImport::fullListStopsTheImport()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    const QString conversion = box.mkdir(QStringLiteral("conv"));
    writeConversion(conversion);
    const QString data = box.mkdir(QStringLiteral("data"));
    // The list takes 999 rows. From 997 the first slide brings the count to 998 and the second to
    // 999, so the third is refused.
    int rows = 997;
    QStringList inserted;
    // The import reaches its list through these callbacks, so an almost full list can be played
    // without a document of 997 rows. All three share "rows" by reference; rowCount has to reflect
    // each insertion, or the limit would go unnoticed.
    CPresentationImport::Sink sink;
    sink.rowCount = [&] { return rows; };
    sink.insertPictureRow = [&](int row, const CCellRecord &record) {
        inserted << QStringLiteral("%1 %2").arg(row).arg(record.m_strFile);
        // Hands back the row the record landed on and then counts it: with rows at 997 the result
        // is 997, and rowCount() gives 998 afterwards.
        return rows++;
    };
    sink.insertAnimationRow = [&](int row, const QString &text) {
        inserted << QStringLiteral("%1 %2").arg(row).arg(text);
        return rows++;
    };
    CPresentationImport import(CCellImporter(0, 0, 20), data, sink);
    int first = -1;
    // Row -1 is resolved to the end of the list: "first" comes back as 997, and the callbacks get
    // 997 and 998, not -1.
    QCOMPARE(import.ImportConvertedScenario(conversion, QStringLiteral("PPT_CONV"), -1, false, &first), 2);
    QCOMPARE(first, 997);
    QCOMPARE(inserted, QStringList({"997 DCSD0000.JPG", "998 *ANIMATION=SUBD0000"}));
    QCOMPARE(boxes.ids(), QList<int>({1019}));
    // The third slide's picture was never made.
    QVERIFY(!QFile::exists(QDir(data).filePath(QStringLiteral("DCSD0001.JPG"))));
}

void TestPresentationImport::animationCellCopiedUnderItsOwnNumber()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::Sandbox box;
    OpenScenario source;
    source.makeNew(box.path(), QStringLiteral("SCNA"), 0);
    const QString conversion = box.mkdir(QStringLiteral("conv"));
    writeConversion(conversion);
    QCOMPARE(source.view->ImportConvertedScenario(conversion, QStringLiteral("PPT_CONV"), -1, false), 3);
    const QString sourceData = source.dataFolder();
    const QStringList sourceFiles = entries(sourceData);

    OpenScenario target;
    target.makeNew(box.path(), QStringLiteral("SCNB"), 0);
    // SUBD0000 is taken there by another cell's animation scenario.
    writeBytes(QDir(target.dataFolder()).filePath(QStringLiteral("SUBD0000.RVX")), "other cell");
    // The path names no file on disk: it is the source's data folder joined with the row's text.
    // The .RVX, the thumbnail and the frame folder are found from the SUBD number in it.
    const int row = target.view->ImportAnimationCell(-1, target.dataFolder(),
                                                     QDir(sourceData).filePath(QStringLiteral("*ANIMATION=SUBD0000")));
    QCOMPARE(row, 0);
    QCOMPARE(rowFiles(*target.view), QStringList({"*ANIMATION=SUBD0001"}));
    const QDir data(target.dataFolder());
    // Compares bytes: the copy gets the next free number in its file names while its content stays
    // as it was.
    QCOMPARE(box.read(QStringLiteral("SCNB/SCNB/SUBD0001.RVX")), box.read(QStringLiteral("SCNA/SCNA/SUBD0000.RVX")));
    QCOMPARE(box.read(QStringLiteral("SCNB/SCNB/SUBD0000.RVX")), QByteArray("other cell"));
    QVERIFY(QFile::exists(data.filePath(QStringLiteral("SUBD0001.JPS"))));
    QCOMPARE(entries(data.filePath(QStringLiteral("SUBD0001"))), QStringList({"SHAPE001.JPG", "SLIDE002.JPG"}));
    QCOMPARE(target.doc->m_nEditPos, 0);
    QCOMPARE(target.doc->m_nEditCount, 1);
    QVERIFY(createdPaths(*target.doc, true).contains(data.filePath(QStringLiteral("SUBD0001"))));
    // The source scenario keeps its own files.
    QCOMPARE(entries(sourceData), sourceFiles);

    // An animation cell whose files have gone is refused without a row.
    QCOMPARE(target.view->ImportAnimationCell(-1, target.dataFolder(),
                                              QDir(sourceData).filePath(QStringLiteral("*ANIMATION=SUBD0007"))),
             -1);
    QCOMPARE(boxes.ids().last(), 1070);
    QCOMPARE(target.view->Model()->rowCount(), 1);
}

void TestPresentationImport::insertPresentation_data()
{
    // "libraryResult" is what the scripted library answers, "result" what InsertPresentation must
    // return and "waited" the total the fake clock has counted. The values are wrapped in
    // qint64(...) because Qt Test rejects data whose type differs from the column's.
    QTest::addColumn<QString>("deck");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("libraryResult");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<qint64>("waited");
    QTest::newRow("converted and imported") << "deck.ppt" << "12.0" << 0 << 3 << QList<int>() << qint64(0);
    // Neither this failure nor the cancellation brings up a message, so the time waited tells them
    // apart: 100 here, 2100 after cancelling.
    QTest::newRow("library error: nothing inserted") << "deck.ppt" << "12.0" << 104 << -1 << QList<int>() << qint64(100);
    QTest::newRow("cancelled: nothing inserted") << "deck.ppt" << "12.0" << 200 << -1 << QList<int>() << qint64(2100);
    // The library would answer 0 here, so the -1 comes from the version check: a .pptx with
    // version 11.0 is refused before a conversion starts.
    QTest::newRow(".pptx refused before converting") << "deck.pptx" << "11.0" << 0 << -1 << QList<int>({1127})
                                                     << qint64(0);
}

void TestPresentationImport::insertPresentation()
{
    QFETCH(QString, deck);
    QFETCH(QString, version);
    QFETCH(int, libraryResult);
    QFETCH(int, result);
    QFETCH(QList<int>, messages);
    QFETCH(qint64, waited);
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    testutils::Sandbox box;
    ScriptedCapture capture;
    capture.result = libraryResult;
    capture.version = version;
    OpenScenario s;
    s.makeNew(box.path(), QStringLiteral("SCN0003"), 0);
    const QString picture = writePicture(box.filePath(QStringLiteral("a.jpg")), QSize(320, 240), Qt::gray, "JPG");
    QCOMPARE(s.view->InsertFileAsCell(-1, picture, true), 0);
    const QStringList before = entries(s.dataFolder());
    // What an earlier conversion left is cleared away first.
    writeBytes(QDir(CFileBrowsDlg::ConversionFolder()).filePath(QStringLiteral("OLD.SIT")), "x");

    const QString path = box.write(deck, "deck");
    QCOMPARE(s.view->InsertPresentation(path, 0), result);
    QCOMPARE(boxes.ids(), messages);
    QCOMPARE(clock.totalWaited(), waited);
    // Message 1127 marks the refused case. There the conversion folder is not touched and the old
    // file survives; in the other three cases it is cleared, even if the conversion then fails.
    QCOMPARE(QFile::exists(QDir(CFileBrowsDlg::ConversionFolder()).filePath(QStringLiteral("OLD.SIT"))),
             messages.contains(1127));
    if (result < 0) {
        QCOMPARE(s.view->Model()->rowCount(), 1);
        QCOMPARE(entries(s.dataFolder()), before);
        QCOMPARE(capture.calls.isEmpty(), messages.contains(1127));
        return;
    }
    // One conversion leaves two entries in the call list, the scenario name and the target folder.
    // The counts in the tests below rest on this.
    QCOMPARE(capture.calls, QStringList({"PPT_CONV", CFileBrowsDlg::ConversionFolder()}));
    QCOMPARE(rowFiles(*s.view).mid(0, 3), QStringList({"DCSD0001.JPG", "*ANIMATION=SUBD0000", "DCSD0002.JPG"}));
    QCOMPARE(rowFiles(*s.view).last(), QStringLiteral("DCSD0000.JPG"));
    // The animation scenarios have their backups, as after opening.
    QVERIFY(QFile::exists(QDir(s.dataFolder()).filePath(QStringLiteral("SUBD0000.BAK"))));
}

void TestPresentationImport::pastedPresentationsTakeTheirRows()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    testutils::Sandbox box;
    ScriptedCapture capture;
    QStringList rows;
    // arg() replaces every %1, so row 2 begins "DCSD0002.JPG,DCSD0002.JPS,1,MANU,0002". A time
    // equal to the row number lets each row be recognised after the paste.
    for (int n = 0; n < 4; ++n)
        rows << QStringLiteral("DCSD000%1.JPG,DCSD000%1.JPS,1,MANU,000%1,COVR_LE  ").arg(n);
    const QString sit = celltest::writeScenario(box.path(), QStringLiteral("SCN0001"), rows);
    for (int n = 0; n < 4; ++n)
        writePictureCell(box.filePath(QStringLiteral("SCN0001/SCN0001")), QStringLiteral("DCSD000%1.JPG").arg(n),
                         Qt::gray);
    CQVX2Doc doc;
    QVERIFY(doc.OnOpenDocument(sit));
    CCellLoader loader(doc);
    CCellFileImport import(loader);
    CCellClipboard clipboard(loader, import);
    loader.LoadCells();
    int transfers = 0;
    QObject::connect(&import, &CCellFileImport::presentationInserted, [&] { ++transfers; });

    // What the file browser's Copy leaves: two presentations with a picture between them.
    const QString browsed = box.mkdir(QStringLiteral("browsed"));
    box.write(QStringLiteral("browsed/deck.ppt"), "deck");
    writePicture(QDir(browsed).filePath(QStringLiteral("photo.png")), QSize(64, 48), Qt::gray);
    CScenarioHeader header;
    header.m_strDataFolder = browsed;
    std::vector<CCellRecord> records(3);
    int count = 3;
    // The same deck comes twice: its second conversion has to get fresh numbers and must not
    // overwrite the cells of the first.
    const char *names[] = {"deck.ppt", "photo.png", "deck.ppt"};
    for (int i = 0; i < 3; ++i) {
        records[size_t(i)].m_strFile = QLatin1String(names[i]);
        records[size_t(i)].m_strShown = QStringLiteral("1");
        records[size_t(i)].m_strMode = QStringLiteral("AUTO");
        records[size_t(i)].m_strTime = QStringLiteral("0030");
        records[size_t(i)].SplitAnimation(QStringLiteral("NONE_NONE"));
    }

    // Two decks of three rows each and one picture make 3 + 1 + 3 = 7 rows, from row 2 on.
    QCOMPARE(clipboard.PasteCells({&header, &records, &count}, 2, true), 7);
    QCOMPARE(boxes.ids(), QList<int>());
    QStringList files;
    for (const CCellRecord &record : doc.ScenarioRows())
        files << record.m_strFile;
    // Numbers run on through the whole paste: the first deck takes pictures 4 and 5 and SUBD0000,
    // the photo 6, the second deck 7 and 8 and SUBD0001. The .png becomes a .JPG cell on the way.
    QCOMPARE(files, QStringList({"DCSD0000.JPG", "DCSD0001.JPG", "DCSD0004.JPG", "*ANIMATION=SUBD0000",
                                 "DCSD0005.JPG", "DCSD0006.JPG", "DCSD0007.JPG", "*ANIMATION=SUBD0001",
                                 "DCSD0008.JPG", "DCSD0002.JPG", "DCSD0003.JPG"}));
    // The rows that were there keep their own timing and transition.
    const QList<CCellRecord> after = doc.ScenarioRows();
    for (int n : {0, 1, 2, 3}) {
        // Rows 0 and 1 stay put; the others move down by the seven inserted, so old row 2 is now
        // at 9 and old row 3 at 10.
        const CCellRecord &record = after.at(n < 2 ? n : n + 7);
        QCOMPARE(record.m_strMode, QStringLiteral("MANU"));
        QCOMPARE(record.m_strTime, QStringLiteral("000%1").arg(n));
    }
    // One insertion of every row for Undo, and one transfer after the paste.
    QCOMPARE(doc.m_nEditKind, 3);
    QCOMPARE(doc.m_nEditPos, 2);
    QCOMPARE(doc.m_nEditCount, 7);
    QCOMPARE(transfers, 1);
    QCOMPARE(capture.calls.size(), 4);
    loader.WaitForThumbnails();
}

void TestPresentationImport::failedNewScenarioLeavesNothing()
{
    testutils::RecordingMessageBoxes boxes;
    testutils::FakeClock clock;
    testutils::Sandbox box;
    ScriptedCapture capture;
    capture.result = 109;
    ConvertingScenario s;
    const QString parent = box.mkdir(QStringLiteral("root"));
    // Has to come before OnOpenDocument, which already makes the new scenario's folder under this
    // parent.
    s.doc->SetNewScenarioParent(parent);
    const QString deck = box.write(QStringLiteral("deck.ppt"), "deck");
    QVERIFY(s.doc->OnOpenDocument(deck));
    QVERIFY(s.doc->m_bFromPresentation);
    QCOMPARE(entries(parent).size(), 1); // the new scenario's folder
    s.view->OnInitialUpdate();
    // Two entries are one attempted conversion, so the empty parent folder checked next results
    // from clearing up after a failure and not from a conversion that was skipped.
    QCOMPARE(capture.calls.size(), 2);
    QCOMPARE(entries(parent), QStringList());
    QCOMPARE(s.view->Model()->rowCount(), 0);
    QVERIFY(boxes.ids().isEmpty());
}

QVX_TEST_MAIN(TestPresentationImport)
#include "tst_presentationimport.moc"
