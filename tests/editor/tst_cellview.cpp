// The cell list of an open scenario: opening a scenario folder into rows with thumbnails,
// inserting pictures and movies, saving, checking the cells' files and closing.

#include "appservices.h"
#include "capturecalls.h"
#include "cellrowdelegate.h"
#include "scenario/readonlyfolder.h"
#include "tst_cellsupport.h"

#include <QAbstractItemModelTester>
#include <QImageReader>
#include <QtTest>

using celltest::OpenScenario;
using celltest::entries;
using celltest::writePicture;
using celltest::writePictureCell;
using celltest::sitRows;
using celltest::writeScenario;

// The tests write a scenario folder into a sandbox, open it through a document and its cell list,
// and compare three results: the rows in the model, the messages recorded on the way, and the
// files left on disk. Scenario lines become rows when the view is first updated; thumbnails may
// follow later from threads, so a test waits for them before it looks at pictures. Saving turns
// the rows back into lines, which are read from the file again for comparison. Some tests skip the
// folder and work on a bare document, view or model.
class TestCellView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows, so the data loss
    // count kept by AppServices never carries over from an earlier test.
    void init() { AppServices::ResetDataLossCount(); }

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row and reads its columns with QFETCH. The column names and types in both must match.
    void opensEveryCell_data();
    void opensEveryCell();
    void animationAmongPictures();
    void codesThatLostTheirBlanks_data();
    void codesThatLostTheirBlanks();
    void animationRows_data();
    void animationRows();
    void brokenRows_data();
    void brokenRows();
    void missingThumbnailMadeAgain_data();
    void missingThumbnailMadeAgain();
    void unreadablePictureKeepsItsRow();
    void paintedRowsHaveTheirPictures_data();
    void paintedRowsHaveTheirPictures();
    void insertFileAsCell_data();
    void insertFileAsCell();
    void insertRefused();
    void saveWritesRowsAndCloseKeepsReferencedFiles();
    void failedSaveKeepsDocumentAndFiles();
    void checkCellFiles();
    void deleteRowResult_data();
    void deleteRowResult();
    void recordsOnRows();
    void imageSlotsRecycled();
    void hiddenCellsAreMarked();
    void shortenToFit();
};

namespace {

// The animation cell SUBD0001 of the scenario SHOW: its animation scenario and its thumbnail.
void writeAnimationCell(testutils::Sandbox &box, const QColor &colour)
{
    // The slide named in the data line is not written. animationRows opens such a cell without a
    // message all the same, so a cell in the list needs only its .RVX file and its thumbnail.
    box.write(QStringLiteral("SHOW/SHOW/SUBD0001.RVX"),
              "[Project]\nSUBD0001\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=ANIMATION\nBG_MUSIC=OFF\n"
              "[/Project]\n[Data]\nSLIDE001.JPG,MANU,0042,NONE     ,0000,0000,1024,0768\n[/Data]\n");
    // The thumbnail holds JPEG data under the extension .JPS, from which Qt cannot tell the
    // format, so the format has to be named.
    writePicture(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0001.JPS")), QSize(160, 120), colour, "JPG");
}

} // namespace

void TestCellView::opensEveryCell_data()
{
    QTest::addColumn<bool>("fatCopy");
    QTest::addColumn<int>("aspect");
    QTest::newRow("XGA, names as written") << false << 0;
    QTest::newRow("WXGA, names as written") << false << 1;
    QTest::newRow("copied from a FAT drive: lower-case data folder and files") << true << 0;
}

void TestCellView::opensEveryCell()
{
    QFETCH(bool, fatCopy);
    QFETCH(int, aspect);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // Each line puts a different demand on the reader: a complete row, one in lower case with its
    // blanks lost, a movie with only a name and a flag, and a transition code longer than its
    // column.
    const QStringList rows{QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,COVR_LE  "),
                           QStringLiteral("dcsd0001.jpg,dcsd0001.jps,0,manu,0005,NONE"),
                           QStringLiteral("DCSD0002.MPG,0"),
                           QStringLiteral("DCSD0003.JPG,DCSD0003.JPS,1,AUTO,0010,FADE_LONGERTEXT")};
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"), rows, aspect, QStringLiteral("000000"),
                                      fatCopy ? QStringLiteral("show") : QString());
    const QString data = box.filePath(fatCopy ? QStringLiteral("SHOW/show") : QStringLiteral("SHOW/SHOW"));
    auto name = [&](const char *n) { return fatCopy ? QString::fromLatin1(n).toLower() : QString::fromLatin1(n); };
    writePictureCell(data, name("DCSD0000.JPG"), Qt::red);
    writePictureCell(data, name("DCSD0001.JPG"), Qt::green);
    celltest::writeBytes(QDir(data).filePath(name("DCSD0002.MPG")), celltest::movieBytes());
    writePictureCell(data, name("DCSD0003.JPG"), Qt::blue);

    OpenScenario s;
    QVERIFY(s.open(sit));
    CCellListModel *m = s.view->Model();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(boxes.ids(), QList<int>());
    // Upper-casing, padding and cutting the fields while reading do not count as a change, so a
    // scenario that was only opened closes without a question.
    QVERIFY(!s.doc->IsModified());
    // Every row is upper case, whatever the file had.
    QCOMPARE(m->Text(1, CCellListModel::ColFile), QStringLiteral("DCSD0001.JPG"));
    QCOMPARE(m->Text(1, CCellListModel::ColMode), QStringLiteral("MANU"));
    QCOMPARE(m->Text(1, CCellListModel::ColShown), QStringLiteral("0"));
    // A code is nine characters in the list: COVR_LE with its two blanks stays as it is, NONE
    // gains five blanks, and FADE_LONGERTEXT is cut after FADE_LONG.
    QCOMPARE(m->Text(0, CCellListModel::ColCode), QStringLiteral("COVR_LE  "));
    QCOMPARE(m->Text(1, CCellListModel::ColCode), QStringLiteral("NONE     "));
    QCOMPARE(m->Text(3, CCellListModel::ColCode), QStringLiteral("FADE_LONG"));
    // The movie's line has no mode field, so the MANU below is filled in by the reader and does
    // not come from the file.
    QCOMPARE(m->Text(2, CCellListModel::ColShown), QStringLiteral("0"));
    QCOMPARE(m->Text(2, CCellListModel::ColMode), QStringLiteral("MANU"));
    const QSize icon = aspect == 1 ? QSize(96, 60) : QSize(80, 60);
    QCOMPARE(s.view->ThumbnailSize(), icon);
    // Both icon sizes are 60 high, so the row height is 64 whatever the aspect. Only the column
    // width follows it: 92 for 80x60 and 108 for 96x60.
    QCOMPARE(s.view->rowHeight(0), 64);
    QCOMPARE(s.view->columnWidth(CCellListModel::ColThumbnail), 12 + icon.width());
    s.view->SetThumbnailSize(1 - aspect); // the size is fixed once set
    QCOMPARE(s.view->ThumbnailSize(), icon);
    for (int row = 0; row < 4; ++row) {
        const QImage image = m->ImageAt(m->ImageOf(row));
        QVERIFY2(!image.isNull(), qPrintable(QString::number(row)));
        QCOMPARE(image.size(), icon);
    }
    // JPEG changes colours slightly, so the centre pixel is held against a threshold and not
    // against the exact colour. Checking the first and the last row also shows that the pictures
    // were not swapped.
    QCOMPARE(QColor(m->ImageAt(m->ImageOf(0)).pixel(icon.width() / 2, 30)).red() > 200, true);
    QCOMPARE(QColor(m->ImageAt(m->ImageOf(3)).pixel(icon.width() / 2, 30)).blue() > 200, true);
    // The lines read by the document are used up once the view has made rows of them; from then on
    // the rows in the view are what gets saved.
    QVERIFY(s.doc->m_listDataLines.isEmpty());
}

// Picture rows go into the list in runs; an animation row and a dropped row between them
// keep every row in its place with its own picture.
void TestCellView::animationAmongPictures()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // No file is written for DCSD0009, so the fourth line is dropped and five lines give four
    // rows. The animation and the dropped line each interrupt a run of picture rows.
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("*ANIMATION=SUBD0001.RVX,0"),
                                       QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0009.JPG,DCSD0009.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,0,AUTO,0030,NONE     ")});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::red);
    writePictureCell(data, QStringLiteral("DCSD0001.JPG"), Qt::green);
    writePictureCell(data, QStringLiteral("DCSD0002.JPG"), Qt::blue);
    writeAnimationCell(box, Qt::white);

    OpenScenario s;
    QVERIFY(s.open(sit));
    s.view->WaitForThumbnails();
    CCellListModel *m = s.view->Model();
    // Dropping the line is reported once and marks the document as modified, because the list no
    // longer matches the file on disk.
    QCOMPARE(boxes.ids(), QList<int>{1068});
    QVERIFY(s.doc->IsModified());
    const QStringList files{QStringLiteral("DCSD0000.JPG"), QStringLiteral("*ANIMATION=SUBD0001"),
                            QStringLiteral("DCSD0001.JPG"), QStringLiteral("DCSD0002.JPG")};
    const QList<QColor> colours{Qt::red, Qt::white, Qt::green, Qt::blue};
    QCOMPARE(m->rowCount(), int(files.size()));
    for (int row = 0; row < m->rowCount(); ++row) {
        QCOMPARE(m->Text(row, CCellListModel::ColFile), files[row]);
        // Row and image slot must point at each other. DCSD0002 is the fifth line but becomes row
        // 3, so its slot has to name row 3 and not 4.
        QCOMPARE(m->ImageSlotState(m->ImageOf(row)), row);
        // The point (40, 30) is the centre of an 80x60 icon. The tolerance of 24 per channel
        // absorbs JPEG loss yet keeps red, white, green and blue well apart.
        const QColor painted = m->ImageAt(m->ImageOf(row)).pixelColor(40, 30);
        QVERIFY2(qAbs(painted.red() - colours[row].red()) < 24 && qAbs(painted.green() - colours[row].green()) < 24
                     && qAbs(painted.blue() - colours[row].blue()) < 24,
                 qPrintable(QStringLiteral("row %1 shows %2").arg(row).arg(painted.name())));
    }
    QCOMPARE(m->Text(1, CCellListModel::ColShown), QStringLiteral("0"));
    QCOMPARE(m->Text(3, CCellListModel::ColShown), QStringLiteral("0"));
}

void TestCellView::codesThatLostTheirBlanks_data()
{
    // The code is what stands in the file, the expected value what the list shows and the save
    // writes. RAND has four characters and needs five blanks, COVR_LE has seven and needs two, and
    // a code that already has nine must not grow.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all five blanks lost") << "RAND" << "RAND     ";
    QTest::newRow("no effect, all blanks lost") << "NONE" << "NONE     ";
    QTest::newRow("direction's blanks lost") << "COVR_LE" << "COVR_LE  ";
    QTest::newRow("as written") << "WIPE_UP  " << "WIPE_UP  ";
}

// Editors and transfers strip trailing blanks: the code comes back as nine characters and
// stays the same transition when the cell is read and written again (as its edits do).
void TestCellView::codesThatLostTheirBlanks()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,") + code});
    writePictureCell(box.filePath(QStringLiteral("SHOW/SHOW")), QStringLiteral("DCSD0000.JPG"), Qt::red);
    OpenScenario s;
    QVERIFY(s.open(sit));
    QCOMPARE(s.view->Model()->Text(0, CCellListModel::ColCode), expected);
    CCellRecord record;
    s.view->ReadCellRecord(record, 0);
    QCOMPARE(record.m_strCode, expected);
    s.view->WriteCellRecord(record, 0);
    QVERIFY(s.view->OnFileSave());
    // The repair reaches the file too: a line that ended in NONE is saved with the five blanks
    // behind it, so the next reader finds the full width.
    QCOMPARE(sitRows(sit), QStringList{QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,") + expected});
}

void TestCellView::animationRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hidden") << "*ANIMATION=SUBD0001.RVX,0" << "0";
    QTest::newRow("without flag: shown") << "*ANIMATION=SUBD0001.RVX" << "1";
    QTest::newRow("without extension, lower case") << "*animation=subd0001,0" << "0";
}

// All three spellings of the line lead to the same row text, upper case and without the extension.
// The save then writes one form, with .RVX and an explicit flag, so a line that had no flag comes
// back ending in ,1.
void TestCellView::animationRows()
{
    QFETCH(QString, row);
    QFETCH(QString, shown);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"), {row});
    writeAnimationCell(box, Qt::red);
    OpenScenario s;
    QVERIFY(s.open(sit));
    QCOMPARE(boxes.ids(), QList<int>());
    QCOMPARE(s.view->Model()->rowCount(), 1);
    QCOMPARE(s.view->Model()->Text(0, CCellListModel::ColFile), QStringLiteral("*ANIMATION=SUBD0001"));
    QCOMPARE(s.view->Model()->Text(0, CCellListModel::ColShown), shown);
    QVERIFY(!s.view->Model()->ImageAt(s.view->Model()->ImageOf(0)).isNull());
    // The test wrote no .BAK file. Opening the cell makes this copy of the animation scenario,
    // even though nothing has been edited yet.
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0001.BAK"))));
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(sit), QStringList{QStringLiteral("*ANIMATION=SUBD0001.RVX,") + shown});
}

void TestCellView::brokenRows_data()
{
    // The rows fail for two reasons: the name leaves the data folder, or the named file is not
    // there. Pictures, movies and animations are covered because their lines have different forms.
    QTest::addColumn<QString>("row");
    QTest::newRow("name with a folder") << "SUB/DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ";
    QTest::newRow("name climbing out") << "../DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ";
    QTest::newRow("picture missing") << "DCSD0009.JPG,DCSD0009.JPS,1,AUTO,0030,NONE     ";
    QTest::newRow("movie missing") << "DCSD0008.MPG,1";
    QTest::newRow("animation missing") << "*ANIMATION=SUBD0001.RVX,1";
    QTest::newRow("animation climbing out") << "*ANIMATION=../SUBD0001.RVX,1";
}

void TestCellView::brokenRows()
{
    QFETCH(QString, row);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // The file a climbing name would reach exists, so only the check keeps it out.
    writePictureCell(box.filePath(QStringLiteral("SHOW")), QStringLiteral("DCSD0000.JPG"), Qt::red);
    // The broken line stands once between two good rows and once at the end, so reading has to go
    // on after a bad line and also cope with one that nothing follows.
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     "), row,
                                       QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     "), row});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePictureCell(data, QStringLiteral("DCSD0001.JPG"), Qt::red);
    writePictureCell(data, QStringLiteral("DCSD0002.JPG"), Qt::red);
    OpenScenario s;
    QVERIFY(s.open(sit));
    QCOMPARE(s.view->Model()->rowCount(), 2);
    // Two lines were dropped but only one message appears: the loader collects the losses and
    // reports them together, so a badly damaged scenario does not bring a box for each row.
    QCOMPARE(boxes.ids(), QList<int>{1068});
    QVERIFY(s.doc->IsModified());
    // Saving drops the broken rows and keeps the good ones.
    QVERIFY(s.view->OnFileSave());
    QCOMPARE(sitRows(sit), QStringList({QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     "),
                                        QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     ")}));
}

void TestCellView::missingThumbnailMadeAgain_data()
{
    // The two cases take different ways to the same repair. With no file there is nothing to open;
    // with the damaged one a file exists, so a test for existence alone would leave the row
    // without a picture.
    QTest::addColumn<QByteArray>("thumbnail"); // empty: no file
    QTest::newRow("thumbnail missing") << QByteArray();
    QTest::newRow("thumbnail damaged") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
}

void TestCellView::missingThumbnailMadeAgain()
{
    QFETCH(QByteArray, thumbnail);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // The last argument makes this a scenario of aspect 1, with a 1280x800 picture. The thumbnail
    // made from it is still expected to be 160x120.
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     ")}, 1);
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePicture(QDir(data).filePath(QStringLiteral("DCSD0001.JPG")), QSize(1280, 800), Qt::green, "JPG");
    const QString thumb = QDir(data).filePath(QStringLiteral("DCSD0001.JPS"));
    if (!thumbnail.isEmpty())
        celltest::writeBytes(thumb, thumbnail);
    OpenScenario s;
    QVERIFY(s.open(sit));
    QCOMPARE(s.view->Model()->rowCount(), 1);
    QCOMPARE(boxes.ids(), QList<int>());
    QVERIFY(!s.view->Model()->ImageAt(s.view->Model()->ImageOf(0)).isNull());
    // The size is read from the file and not from the model, which proves that the new thumbnail
    // was written to disk, over the damaged one as well. QImageReader recognises the format by
    // content, so the .JPS extension does not matter here.
    QCOMPARE(QImageReader(thumb).size(), QSize(160, 120));
    // A file that was not there is new, and goes if the changes are discarded.
    QCOMPARE(s.doc->CreatedFiles().size(), thumbnail.isEmpty() ? 1 : 0);
    if (thumbnail.isEmpty())
        QCOMPARE(s.doc->CreatedFiles().first().GetPath(), thumb);
}

void TestCellView::unreadablePictureKeepsItsRow()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0003.JPG,DCSD0003.JPS,1,AUTO,0030,NONE     ")});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    // The two damaged cells have no thumbnail either. The loader therefore has to fall back on the
    // picture itself, and that fails; with a good thumbnail present the damage might go unnoticed.
    celltest::writeBytes(QDir(data).filePath(QStringLiteral("DCSD0001.JPG")), "damaged");
    celltest::writeBytes(QDir(data).filePath(QStringLiteral("DCSD0002.JPG")), "damaged");
    writePictureCell(data, QStringLiteral("DCSD0003.JPG"), Qt::red);
    OpenScenario s;
    QVERIFY(s.open(sit));
    // The rows stay (saving must not lose them); their pictures failed once, and said so once.
    QCOMPARE(s.view->Model()->rowCount(), 3);
    QCOMPARE(boxes.ids(), QList<int>{1037});
    QVERIFY(s.view->Model()->ImageAt(s.view->Model()->ImageOf(0)).isNull());
    QVERIFY(!s.view->Model()->ImageAt(s.view->Model()->ImageOf(2)).isNull());
}

void TestCellView::insertFileAsCell_data()
{
    // An empty `made` marks the failing cases, and the test branches on it. Pictures end up as
    // .JPG whatever they were before, while a movie keeps its .MPG extension.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // empty: a 800x600 picture
    QTest::addColumn<QString>("made");     // "" when the insertion must fail
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("JPEG picture") << "photo.jpg" << QByteArray() << "DCSD0002.JPG" << QList<int>();
    QTest::newRow("BMP picture") << "photo.bmp" << QByteArray() << "DCSD0002.JPG" << QList<int>();
    QTest::newRow("movie") << "clip.mpg" << celltest::movieBytes() << "DCSD0002.MPG" << QList<int>();
    QTest::newRow("a movie that is not one") << "clip.mpg" << QByteArray("plain text") << "" << QList<int>{1070};
    // A picture that cannot be read is named in the image failure, not called a failed paste.
    QTest::newRow("damaged picture") << "photo.jpg" << QByteArray("\xFF\xD8\xFF\xE0 cut", 9) << "" << QList<int>{1037};
    QTest::newRow("damaged BMP") << "photo.bmp" << QByteArray("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00", 12)
                                 << "" << QList<int>{1037};
    QTest::newRow("presentation refused by the version check") << "deck.pptx" << QByteArray("x") << ""
                                                                << QList<int>{1127};
}

void TestCellView::insertFileAsCell()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, made);
    QFETCH(QList<int>, messages);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // Without bytes in the table the source is drawn here, as real BMP data for a .bmp name, so
    // the BMP case tests a conversion and not just another extension.
    const QString source = bytes.isEmpty()
                               ? writePicture(box.filePath(file), QSize(800, 600), Qt::red,
                                              file.endsWith(QLatin1String(".bmp")) ? "BMP" : "JPG")
                               : box.write(file, bytes);
    // A presentation program too old for .pptx, and no capture library to reach.
    CCaptureCalls::Backend oldProgram;
    oldProgram.versionText = [] { return QStringLiteral("11.0"); };
    const CCaptureCalls::Backend previous = CCaptureCalls::Install(oldProgram);
    // The backend is shared by the whole program, and a failing QCOMPARE or QVERIFY returns from
    // the function at once. The guard puts the earlier backend back on every way out, so later
    // tests do not run with the old program version.
    auto restore = qScopeGuard([&] { CCaptureCalls::Install(previous); });
    OpenScenario s;
    s.makeNew(box.path(), QStringLiteral("NEW"), 1);
    // Two cells are there already; a picture and a movie never share a number.
    writePictureCell(s.dataFolder(), QStringLiteral("DCSD0000.JPG"), Qt::blue);
    celltest::writeBytes(QDir(s.dataFolder()).filePath(QStringLiteral("DCSD0001.MPG")), celltest::movieBytes());
    // Only the picture gets a row; the movie DCSD0001.MPG merely lies in the folder. The new cell
    // must still become number 2, so numbering has to look at the files on disk, whatever their
    // extension, and not only at the rows.
    CCellRecord existing;
    existing.SetFile(QStringLiteral("DCSD0000.JPG"));
    // A position of -1 appends the row, and an image of -1 means that the row has no thumbnail
    // slot.
    s.view->Model()->InsertRow(-1, existing, -1);
    const QStringList before = entries(s.dataFolder());

    const int row = s.view->InsertFileAsCell(0, source, true);
    QCOMPARE(boxes.ids(), messages);
    if (messages == QList<int>{1037})
        QVERIFY(boxes.shown.constFirst().text.contains(QDir::toNativeSeparators(source)));
    // A refused insertion must leave no trace: no row, no half-made file in the data folder, and
    // an edit kind still at -1, so there is no edit on record that did not happen.
    if (made.isEmpty()) {
        QCOMPARE(row, -1);
        QCOMPARE(s.view->Model()->rowCount(), 1);
        QCOMPARE(entries(s.dataFolder()), before);
        QCOMPARE(s.doc->m_nEditKind, -1);
        return;
    }
    QCOMPARE(row, 0);
    QCOMPARE(s.view->Model()->rowCount(), 2);
    QCOMPARE(s.view->Model()->Text(0, CCellListModel::ColFile), made);
    QVERIFY(s.doc->IsModified());
    // A successful insertion is recorded as kind 3 with the row it went to and the number of rows,
    // here one row at position 0.
    QCOMPARE(s.doc->m_nEditKind, 3);
    QCOMPARE(s.doc->m_nEditPos, 0);
    QCOMPARE(s.doc->m_nEditCount, 1);
    QVERIFY(!s.view->Model()->ImageAt(s.view->Model()->ImageOf(0)).isNull());
    QStringList created;
    for (const CCreatedFile &f : s.doc->CreatedFiles())
        created << QFileInfo(f.GetPath()).fileName();
    if (made.endsWith(QLatin1String(".JPG"))) {
        // The order counts in this comparison: the picture is registered first and its thumbnail
        // second. Both must be on the list, or discarding the changes would leave one of them
        // behind.
        QCOMPARE(created, QStringList({made, QStringLiteral("DCSD0002.JPS")}));
        // The 800x600 source is brought to the output size of the scenario, 1280x800 for aspect 1.
        // A movie, in contrast, is copied byte for byte and gets no thumbnail file.
        QCOMPARE(QImageReader(QDir(s.dataFolder()).filePath(made)).size(), QSize(1280, 800));
    } else {
        QCOMPARE(created, QStringList{made});
        QCOMPARE(box.read(QStringLiteral("NEW/NEW/") + made), bytes);
    }
}

void TestCellView::insertRefused()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    OpenScenario s;
    s.makeNew(box.path(), QStringLiteral("FULL"), 0);
    // The rows have neither files nor images; they only bring the list to its limit. The data
    // folder thus stays empty, and any file found there afterwards would come from the refused
    // insertion.
    for (int i = 0; i < CCellListModel::kMaxRows; ++i) {
        CCellRecord r;
        r.SetFile(QStringLiteral("DCSD%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        s.view->Model()->InsertRow(-1, r, -1);
    }
    const QString source = writePicture(box.filePath(QStringLiteral("a.jpg")), QSize(64, 48), Qt::red, "JPG");
    // The limit is checked before any file is made, and this refusal brings no message, unlike the
    // one for the missing folder below.
    QCOMPARE(s.view->InsertFileAsCell(-1, source, true), -1);
    QCOMPARE(boxes.ids(), QList<int>());
    QCOMPARE(entries(s.dataFolder()), QStringList());

    // A scenario whose data folder has gone takes nothing, anywhere.
    OpenScenario gone;
    gone.makeNew(box.path(), QStringLiteral("GONE"), 0);
    QVERIFY(QDir(gone.dataFolder()).removeRecursively());
    // The scenario folder itself still exists. The comparison would show a data folder created
    // anew or a cell file dropped beside it.
    const QStringList around = entries(box.filePath(QStringLiteral("GONE")));
    QCOMPARE(gone.view->InsertFileAsCell(-1, source, true), -1);
    QCOMPARE(boxes.ids(), QList<int>{1070});
    QCOMPARE(entries(box.filePath(QStringLiteral("GONE"))), around);
}

void TestCellView::saveWritesRowsAndCloseKeepsReferencedFiles()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,0,MANU,0012,WIPE_LE  ")});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::red);
    writePictureCell(data, QStringLiteral("DCSD0001.JPG"), Qt::green);
    // Neither of these two files may be touched by the clean-up: NOTES.TXT lies in the data folder
    // but is not named like a cell, and DCSD0007.JPG is named like one but lies outside the data
    // folder.
    box.write(QStringLiteral("SHOW/SHOW/NOTES.TXT"), "the user's own");
    box.write(QStringLiteral("SHOW/DCSD0007.JPG"), "beside the scenario file");
    const QString movie = box.write(QStringLiteral("in/clip.mpg"), celltest::movieBytes());
    const QString photo = writePicture(box.filePath(QStringLiteral("in/photo.jpg")), QSize(640, 480), Qt::blue, "JPG");

    OpenScenario s;
    QVERIFY(s.open(sit));
    // The photo is appended as DCSD0002 at row 2, then the movie goes in at row 1 as DCSD0003. The
    // list now reads 0000, 0003, 0001, 0002, and deleting row 0 leaves 0003, 0001, 0002. The saved
    // lines follow this row order, not the numbers in the names.
    QCOMPARE(s.view->InsertFileAsCell(-1, photo, true), 2);
    QCOMPARE(s.view->InsertFileAsCell(1, movie, true), 1);
    s.view->DeleteRowAt(0); // DCSD0000 goes
    QVERIFY(s.view->OnFileSave());
    QVERIFY(!s.doc->IsModified());
    QCOMPARE(sitRows(sit), QStringList({QStringLiteral("DCSD0003.MPG,1"),
                                        QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,0,MANU,0012,WIPE_LE  "),
                                        QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     ")}));
    // After a save the new files belong to the scenario on disk. They must leave the list of
    // created files, or discarding later changes would delete files that the saved scenario names.
    QVERIFY(s.doc->CreatedFiles().isEmpty());

    s.doc->OnCloseDocument();
    // The pair of DCSD0000 has gone because no saved row names it any more, while the files of the
    // three remaining cells and the user's own text file are still there.
    QCOMPARE(entries(data), QStringList({QStringLiteral("DCSD0001.JPG"), QStringLiteral("DCSD0001.JPS"),
                                         QStringLiteral("DCSD0002.JPG"), QStringLiteral("DCSD0002.JPS"),
                                         QStringLiteral("DCSD0003.MPG"), QStringLiteral("NOTES.TXT")}));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("SHOW/DCSD0007.JPG"))));
    QCOMPARE(boxes.ids(), QList<int>());

    // The saved scenario opens again with the same cells.
    OpenScenario again;
    QVERIFY(again.open(sit));
    QVERIFY(again.view->OnFileSave());
    QCOMPARE(sitRows(sit), QStringList({QStringLiteral("DCSD0003.MPG,1"),
                                        QStringLiteral("DCSD0001.JPG,DCSD0001.JPS,0,MANU,0012,WIPE_LE  "),
                                        QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     ")}));
}

void TestCellView::failedSaveKeepsDocumentAndFiles()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ")});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::red);
    const QString photo = writePicture(box.filePath(QStringLiteral("photo.jpg")), QSize(640, 480), Qt::blue, "JPG");
    OpenScenario s;
    QVERIFY(s.open(sit));
    QVERIFY(s.view->OnFileSave()); // saved once: closing would now clean the folder up
    s.view->DeleteRowAt(0);
    // The list is empty after the deletion, so the photo lands at row 0. It becomes DCSD0001
    // because the files of DCSD0000 are still in the folder and keep that number taken.
    QCOMPARE(s.view->InsertFileAsCell(-1, photo, true), 0);
    const QByteArray savedFile = box.read(QStringLiteral("SHOW/SHOW.SIT"));
    {
        // The folder refuses writes only while this object lives, so the block has to end before
        // the files are compared and the sandbox is removed. Where writes cannot be blocked the
        // test is skipped, since the save would succeed there.
        ReadOnlyFolder locked(box.filePath(QStringLiteral("SHOW")));
        if (!locked.isValid())
            QSKIP("no way to make a folder refuse writes here");
        QVERIFY(!s.view->OnFileSave());
        QCOMPARE(boxes.ids(), QList<int>{1006});
        QVERIFY(s.doc->IsModified());
        // Closing asks; "Yes" fails the same way and the window stays.
        boxes.clear();
        boxes.answers << QMessageBox::Yes;
        // A false result tells the caller not to close. Had the failed save counted as success,
        // the window would go and the edits with it.
        QVERIFY(!s.doc->SaveModified());
    }
    QCOMPARE(box.read(QStringLiteral("SHOW/SHOW.SIT")), savedFile);
    // Both pairs must survive: the scenario file on disk still names DCSD0000, and the open
    // document needs DCSD0001 for the next attempt to save.
    QCOMPARE(entries(data), QStringList({QStringLiteral("DCSD0000.JPG"), QStringLiteral("DCSD0000.JPS"),
                                         QStringLiteral("DCSD0001.JPG"), QStringLiteral("DCSD0001.JPS")}));
    QVERIFY(s.doc->IsModified());
}

void TestCellView::checkCellFiles()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"),
                                      {QStringLiteral("DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0001.MPG,1"),
                                       QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     "),
                                       QStringLiteral("DCSD0003.JPG,DCSD0003.JPS,1,AUTO,0030,NONE     ")});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::red);
    celltest::writeBytes(QDir(data).filePath(QStringLiteral("DCSD0001.MPG")), celltest::movieBytes());
    writePictureCell(data, QStringLiteral("DCSD0002.JPG"), Qt::red);
    writePictureCell(data, QStringLiteral("DCSD0003.JPG"), Qt::red);
    OpenScenario s;
    QVERIFY(s.open(sit));
    QCOMPARE(s.view->CheckCellFiles(), 0);
    QFile::remove(QDir(data).filePath(QStringLiteral("DCSD0001.MPG")));   // movie gone
    QFile::remove(QDir(data).filePath(QStringLiteral("DCSD0002.JPS")));   // only the thumbnail gone
    QFile::remove(QDir(data).filePath(QStringLiteral("DCSD0003.JPG")));   // picture gone
    // Only the movie and the picture count as lost, so the result is 2 and their rows go. DCSD0002
    // lacks just its thumbnail, which can be made again from the picture, so its row stays.
    QCOMPARE(s.view->CheckCellFiles(), 2);
    QCOMPARE(boxes.ids(), QList<int>{1068});
    QVERIFY(s.doc->IsModified());
    QStringList left;
    for (const CCellRecord &r : s.view->ScenarioRows())
        left << r.m_strFile;
    QCOMPARE(left, QStringList({QStringLiteral("DCSD0000.JPG"), QStringLiteral("DCSD0002.JPG")}));
    QVERIFY(QFile::exists(QDir(data).filePath(QStringLiteral("DCSD0002.JPS"))));
}

void TestCellView::deleteRowResult_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("result");
    // The result is the row that was deleted, even if no row has that number afterwards. Deleting
    // the last of three returns 2 while the remaining rows are 0 and 1, so a caller cannot use it
    // as a valid row without checking.
    QTest::newRow("first of three") << 0 << 0;
    QTest::newRow("middle of three") << 1 << 1;
    QTest::newRow("last of three") << 2 << 2;
}

void TestCellView::deleteRowResult()
{
    QFETCH(int, row);
    QFETCH(int, result);
    CQVX2Doc doc;
    CQVX2View view(&doc);
    // The tester listens to the model's signals and fails the test if an insertion or removal is
    // announced wrongly, which would otherwise show up only as stray behaviour in the view.
    QAbstractItemModelTester tester(view.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 3; ++i)
        view.Model()->InsertRow(-1, CCellRecord(), view.AddThumbnailImage(QImage(4, 4, QImage::Format_RGB32)));
    // The slot has to be read before the deletion; afterwards the same row number belongs to the
    // next cell or to none.
    const int slot = view.Model()->ImageOf(row);
    QCOMPARE(view.DeleteRowAt(row), result);
    QCOMPARE(view.Model()->rowCount(), 2);
    QCOMPARE(view.Model()->ImageSlotState(slot), CCellListModel::kSlotFree);
}

void TestCellView::recordsOnRows()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    CQVX2Doc doc;
    // The view looks for an animation's file in the data folder of the document. With no scenario
    // opened here, that folder must be set by hand.
    doc.m_header.m_strDataFolder = box.mkdir(QStringLiteral("D"));
    box.write(QStringLiteral("D/SUBD0001.RVX"),
              "[Project]\nSUBD0001\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=ANIMATION\nBG_MUSIC=OFF\n[/Project]\n"
              "[Data]\nSLIDE001.JPG,MANU,0042,DISS_UP  ,0000,0000,1024,0768\n[/Data]\n");
    CQVX2View view(&doc);
    CCellRecord picture;
    picture.SetFile(QStringLiteral("DCSD0001.JPG"));
    // Four blanks for the effect are written as NONE. With the underscore and the four characters
    // of the direction this gives NONE_LE and two blanks, nine characters again.
    picture.m_strEffect = QStringLiteral("    ");
    picture.m_strDirection = QStringLiteral("LE  ");
    view.Model()->InsertRow(-1, CCellRecord(), -1);
    view.WriteCellRecord(picture, 0);
    QCOMPARE(view.Model()->Text(0, CCellListModel::ColCode), QStringLiteral("NONE_LE  "));
    // Mode and time are deliberately unlike those in the .RVX file, so reading back MANU and 0042
    // proves that they come from the file. The shown flag comes back as 0, the value written to
    // the row.
    CCellRecord anim;
    anim.m_strFile = QStringLiteral("*ANIMATION=SUBD0001");
    anim.m_strShown = QStringLiteral("0");
    anim.m_strMode = QStringLiteral("AUTO");
    anim.m_strTime = QStringLiteral("0001");
    view.Model()->InsertRow(-1, CCellRecord(), -1);
    view.WriteCellRecord(anim, 1);
    // An animation cell's timing and transition are those of its first animation line.
    CCellRecord read;
    view.ReadCellRecord(read, 1);
    QCOMPARE(read.m_strMode, QStringLiteral("MANU"));
    QCOMPARE(read.m_strTime, QStringLiteral("0042"));
    QCOMPARE(read.m_strCode, QStringLiteral("DISS_UP  "));
    QCOMPARE(read.m_strShown, QStringLiteral("0"));
    // The selection covers one picture and one animation, and each count below must pick out only
    // its own kind.
    view.SelectRowRange(0, 1);
    QCOMPARE(view.GetSelectionShownState(), 3);
    QCOMPARE(view.CountSelectedAnimationRows(), 1);
    QCOMPARE(view.CountSelectedPictureRows(), 1);
}

void TestCellView::paintedRowsHaveTheirPictures_data()
{
    QTest::addColumn<bool>("damagedFirst"); // the first cell's picture cannot be read
    QTest::newRow("every picture readable") << false;
    QTest::newRow("a damaged picture in view") << true;
}

void TestCellView::paintedRowsHaveTheirPictures()
{
    QFETCH(bool, damagedFirst);
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    // The view is 600 high and a row takes 64, so about nine of the 400 cells are in sight. Nearly
    // all the pictures can still be waiting when the first paint comes, which is the situation to
    // be tested.
    const int cells = 400;
    QStringList rows;
    for (int i = 0; i < cells; ++i)
        rows << QStringLiteral("DCSD%1.JPG,DCSD%1.JPS,1,AUTO,0030,NONE     ").arg(i, 4, 10, QLatin1Char('0'));
    const QString sit = writeScenario(box.path(), QStringLiteral("SHOW"), rows);
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    writePictureCell(data, QStringLiteral("DCSD0001.JPG"), Qt::darkCyan);
    // Cell 1 is the source of the copies and cell 0 is written separately below, so the loop
    // starts at 2. Copying spares encoding two pictures for every cell.
    for (int i = 2; i < cells; ++i) {
        const QString name = QStringLiteral("DCSD%1").arg(i, 4, 10, QLatin1Char('0'));
        QVERIFY(QFile::copy(QDir(data).filePath("DCSD0001.JPG"), QDir(data).filePath(name + ".JPG")));
        QVERIFY(QFile::copy(QDir(data).filePath("DCSD0001.JPS"), QDir(data).filePath(name + ".JPS")));
    }
    if (damagedFirst)
        celltest::writeBytes(QDir(data).filePath(QStringLiteral("DCSD0000.JPG")), "damaged");
    else
        writePictureCell(data, QStringLiteral("DCSD0000.JPG"), Qt::darkCyan);

    OpenScenario s;
    // The steps of OpenScenario::open are done by hand, because open waits for the thumbnails and
    // the paint would then come too late to show anything.
    QVERIFY(s.doc->OnOpenDocument(sit));
    // The spy must be connected before the update that starts the loading; a signal sent earlier
    // would be missed.
    QSignalSpy loaded(s.view.get(), &CQVX2View::thumbnailsLoaded);
    s.view->OnInitialUpdate();
    // The first paint already shows the pictures of the rows it paints, whatever the threads
    // making the others have reached; a picture that failed says so later, not from the paint.
    const QImage shot = s.view->grab().toImage();
    const int first = s.view->rowAt(0);
    const int last = s.view->rowAt(s.view->viewport()->height() - 1);
    QCOMPARE(first, 0);
    QVERIFY(last > 0);
    // The damaged cell is left out here, since it has no picture to paint. The rows below it must
    // still have theirs, so one failure may not stop the others.
    for (int row = damagedFirst ? 1 : 0; row <= last; ++row) {
        QVERIFY2(!s.view->Model()->ImageAt(s.view->Model()->ImageOf(row)).isNull(), qPrintable(QString::number(row)));
        const QRect cell = s.view->visualRect(s.view->model()->index(row, CCellListModel::ColThumbnail));
        // The picture was taken of the whole view, headers included, while visualRect counts from
        // the viewport. Without the mapping the pixel would be read too far up by the height of
        // the header.
        const QColor painted = shot.pixelColor(s.view->viewport()->mapTo(s.view.get(), cell.center()));
        // Qt::darkCyan is red 0, green 128 and blue 128, which gives the three reference values;
        // the tolerance is again for JPEG loss.
        QVERIFY2(qAbs(painted.red() - 0) < 24 && qAbs(painted.green() - 128) < 24 && qAbs(painted.blue() - 128) < 24,
                 qPrintable(QStringLiteral("row %1 painted %2").arg(row).arg(painted.name())));
    }
    QCOMPARE(boxes.ids(), QList<int>());

    s.view->WaitForThumbnails();
    // One signal stands for the whole load, not one for each picture or thread.
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(s.view->Model()->rowCount(), cells);
    for (int row = 0; row < cells; ++row)
        QCOMPARE(s.view->Model()->ImageAt(s.view->Model()->ImageOf(row)).isNull(), damagedFirst && row == 0);
    QCOMPARE(boxes.ids(), damagedFirst ? QList<int>{1037} : QList<int>());
}

void TestCellView::imageSlotsRecycled()
{
    CCellListModel model;
    const QImage image(4, 4, QImage::Format_RGB32);
    // Adding an image takes a slot, the new row refers to it, and the slot is then tied to its
    // row. Starting from an empty model, rows and slots run in step until no slot is free.
    for (int i = 0; i < CCellListModel::kImageSlots; ++i)
        model.SetImageSlotRow(model.InsertRow(-1, CCellRecord(), model.AddThumbnailImage(image)), i);
    QCOMPARE(model.AddThumbnailImage(image), -1);
    // The slots are freed as 7, then 3, but handed out as 3, then 7: the lowest free slot comes
    // first, whatever the order of freeing. With all of them taken the answer is -1, which a row
    // accepts as having no image.
    model.FreeImageSlot(7);
    model.FreeImageSlot(3);
    QCOMPARE(model.AddThumbnailImage(image), 3);
    QCOMPARE(model.AddThumbnailImage(image), 7);
    QCOMPARE(model.AddThumbnailImage(image), -1);
}

void TestCellView::hiddenCellsAreMarked()
{
    CQVX2Doc doc;
    CQVX2View view(&doc);
    view.SetThumbnailSize(0);
    view.resize(300, 300);
    // The thumbnails are plain white, so any red found in a cell can only come from the mark for a
    // hidden cell.
    QImage white(80, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (const char *shown : {"1", "0", ""}) {
        CCellRecord r;
        r.SetFile(QStringLiteral("DCSD0001.JPG"));
        r.m_strShown = QString::fromLatin1(shown);
        view.Model()->InsertRow(-1, r, view.AddThumbnailImage(white));
    }
    view.show();
    view.selectRow(2);
    const QImage shot = view.viewport()->grab().toImage();
    // Counts clearly red pixels in a 32x32 square around the middle of the thumbnail cell, which
    // is 92 wide and 64 high. Pale edge pixels are not counted, and more than 30 of the 1024 are
    // enough to prove the mark without fixing its exact shape.
    auto redAround = [&](int row) {
        const QRect cell = view.visualRect(view.Model()->index(row, CCellListModel::ColThumbnail));
        int red = 0;
        for (int y = cell.top() + 18; y < cell.top() + 50; ++y)
            for (int x = cell.left() + 28; x < cell.left() + 60; ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        return red;
    };
    QCOMPARE(redAround(0), 0);
    QVERIFY(redAround(1) > 30);
    QCOMPARE(redAround(2), 0); // an empty flag counts as shown
    // The selection shows as a yellow band even without the focus, the other rows light blue.
    auto bandAt = [&](int row) {
        // The point lies near the corner of the number cell. The bands are painted directly and
        // never pass through JPEG, so their colours can be compared exactly.
        const QRect cell = view.visualRect(view.Model()->index(row, CCellListModel::ColNumber));
        return shot.pixelColor(cell.left() + 4, cell.top() + 6);
    };
    QCOMPARE(bandAt(2), CCellRowDelegate::SelectedBand());
    QCOMPARE(bandAt(0), CCellRowDelegate::NormalBand());
}

void TestCellView::shortenToFit()
{
    const QFontMetrics fm(QApplication::font());
    QCOMPARE(CListViewEx::ShortenToFit(fm, QStringLiteral("ABC"), 1000, 0), QStringLiteral("ABC"));
    // A width of 1 has no room even for the dots, but the first character is kept and the dots are
    // added. The result can therefore be wider than the space asked for.
    QCOMPARE(CListViewEx::ShortenToFit(fm, QStringLiteral("W"), 1, 0), QStringLiteral("W..."));
    const QString longName = QStringLiteral("DCSD0001.JPG").repeated(20);
    // The last argument is a margin that counts against the width, so at most 196 of the 200
    // pixels are left for the text including its dots.
    const QString shortened = CListViewEx::ShortenToFit(fm, longName, 200, 4);
    QVERIFY(shortened.endsWith(QLatin1String("...")));
    QVERIFY(fm.horizontalAdvance(shortened) + 4 <= 200);
    // Without the three dots the result must be the beginning of the name: text is cut from the
    // end only.
    QVERIFY(longName.startsWith(shortened.chopped(3)));
}

// The class carries Q_OBJECT in a source file and not in a header, so its moc file has to be
// included here, after the class is complete.
QVX_TEST_MAIN(TestCellView)
#include "tst_cellview.moc"
