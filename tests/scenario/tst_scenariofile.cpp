// Scenario rows and header as one reader and writer sees them, the media-kind rule and the
// document's cell model.
#include "celllistmodel.h"
#include "mediakind.h"
#include "scenariofile.h"
#include "testutils.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// Sends rows and headers through CScenarioFile in both directions, then checks MediaKindOf and
// CCellListModel. The row tests compare whole lines, since blanks and field order are part of the
// format. The model tests build their own rows and need no files.
class TestScenarioFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row, so each row gets a recorder of its
    // own.
    void init() { m_boxes = std::make_unique<testutils::RecordingMessageBoxes>(); }
    // Destroying the recorder here matters: assigning a new one in init() would otherwise build
    // the second while the first still exists.
    void cleanup() { m_boxes.reset(); }
    void rowRoundTrip_data();
    void rowRoundTrip();
    void rowRepairs_data();
    void rowRepairs();
    void headerAsWritten();
    void mediaKind_data();
    void mediaKind();
    void modelMovesAndRemovesRows_data();
    void modelMovesAndRemovesRows();
    void modelRoles();

private:
    std::unique_ptr<testutils::RecordingMessageBoxes> m_boxes;
};

void TestScenarioFile::rowRoundTrip_data()
{
    // The line is both the input and the expected output; the other two columns are what the
    // parsed record must hold in between.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    // The last field is nine characters wide, so the two blanks after COVR_LE belong to it and
    // must survive the round trip.
    QTest::newRow("picture") << "DCSD0000.JPG,DCSD0000.JPS,0,MANU,0012,COVR_LE  " << "DCSD0000.JPG" << "0";
    QTest::newRow("movie") << "DCSD0001.MPG,0" << "DCSD0001.MPG" << "0";
    // The record holds the name without .RVX, yet the written row has it again, so ComposeRow has
    // to put the extension back.
    QTest::newRow("animation") << "*ANIMATION=SUBD0002.RVX,1" << "*ANIMATION=SUBD0002" << "1";
}

// What is read is written back byte for byte.
void TestScenarioFile::rowRoundTrip()
{
    QFETCH(QString, line);
    const CCellRecord cell = CScenarioFile::ParseRow(line);
    QTEST(cell.m_strFile, "file");
    QTEST(cell.m_strShown, "shown");
    QCOMPARE(CScenarioFile::ComposeRow(cell), line);
}

void TestScenarioFile::rowRepairs_data()
{
    // Unlike the round trip, these lines come back changed: the second column is the full form
    // that a parsed row is written in.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower case") << "dcsd0000.jpg,dcsd0000.jps,1,auto,0030,NONE     " << "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ";
    // RAND has four characters, so five blanks are added to reach the nine of a complete code.
    QTest::newRow("code cut short is blank-filled") << "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,RAND" << "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,RAND     ";
    // With only a file name, the thumbnail is derived from it by turning the last letter into S,
    // and the remaining fields become 1, AUTO, 0030 and NONE with five blanks.
    QTest::newRow("short picture row takes defaults") << "DCSD0000.JPG" << "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ";
    // The 0 ends the line with no comma after it. It must still count as a field, or the cell
    // would turn back to the default 1.
    QTest::newRow("short row keeps its last field") << "DCSD0000.JPG,DCSD0000.JPS,0" << "DCSD0000.JPG,DCSD0000.JPS,0,AUTO,0030,NONE     ";
    // Only the bad field is replaced, by the name derived from the picture; the rest of the row
    // stays usable.
    QTest::newRow("thumbnail leaving the folder is replaced") << "DCSD0000.JPG,../X.JPS,1,AUTO,0030,NONE     " << "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ";
    // Anything other than 0 counts as shown, so X is written back as 1.
    QTest::newRow("movie shown unless 0") << "DCSD0001.MPEG,X" << "DCSD0001.MPEG,1";
    QTest::newRow("animation without shown flag") << "*ANIMATION=SUBD0002.RVX" << "*ANIMATION=SUBD0002.RVX,1";
}

void TestScenarioFile::rowRepairs()
{
    QFETCH(QString, line);
    QTEST(CScenarioFile::ComposeRow(CScenarioFile::ParseRow(line)), "written");
}

void TestScenarioFile::headerAsWritten()
{
    CScenarioHeader header;
    header.m_strName = QStringLiteral("show");
    // Aspect 1 is not written as a number of its own: it shows only as VERSION=03.00, and reading
    // that version gives the 1 back.
    header.m_nAspect = 1;
    header.m_nBgColor = 7;
    CCellRecord cell;
    // Only the file name is set. The thumbnail follows from SetFile, and the other fields of the
    // expected row are the record's own defaults.
    cell.SetFile(QStringLiteral("DCSD0000.JPG"));
    const QStringList lines = CScenarioFile::ComposeLines(header, {cell});
    // The positions matter as well as the texts, because the checks below reach the name at 1, the
    // version at 2, the colour at 3 and the first data row at 8.
    QCOMPARE(lines, QStringList({"[Project]", "SHOW", "VERSION=03.00", "BG_COLOR=BFBFBF", "PLAY_MODE=MAIN",
                                 "BG_MUSIC=OFF", "[/Project]", "[Data]",
                                 "DCSD0000.JPG,DCSD0000.JPS,1,AUTO,0030,NONE     ", "[/Data]"}));

    // A fresh header makes sure that the values compared below come from the text and not from the
    // header that wrote it.
    CScenarioHeader reread;
    QStringList rows;
    QCOMPARE(CScenarioFile::Parse(lines, reread, &rows), int(CScenarioFile::Ok));
    QCOMPARE(reread.m_strName, QStringLiteral("SHOW"));
    QCOMPARE(reread.m_nAspect, 1);
    QCOMPARE(reread.m_nBgColor, 7);
    // Parse hands over everything after [Data], the closing [/Data] line included, so whoever
    // walks these rows has to stop at that line.
    QCOMPARE(rows, lines.mid(8));

    // Always six digits: a projector reads exactly six.
    for (const auto &[index, text] : {std::pair(0, "BG_COLOR=000000"), std::pair(2, "BG_COLOR=007F00"),
                                      std::pair(4, "BG_COLOR=00007F")}) {
        header.m_nBgColor = index;
        QCOMPARE(CScenarioFile::HeaderLines(header).at(3), QLatin1String(text));
    }

    // Each bad case starts from a copy of the good lines, so the one changed line is the sole
    // reason for the result.
    QStringList wrongVersion = lines;
    wrongVersion[2] = QStringLiteral("VERSION=04.00");
    QCOMPARE(CScenarioFile::Parse(wrongVersion, reread, &rows), int(CScenarioFile::WrongVersion));
    QStringList escaping = lines;
    // The name also names a folder, so one with a path in it makes the whole scenario broken and
    // not just the field.
    escaping[1] = QStringLiteral("../ELSEWHERE");
    QCOMPARE(CScenarioFile::Parse(escaping, reread, &rows), int(CScenarioFile::Broken));
}

void TestScenarioFile::mediaKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    // A full path is accepted, and the extension is compared without regard to case.
    QTest::newRow("bitmap") << "/a/B.bmp" << int(MediaKind::Bitmap);
    QTest::newRow("jpeg long") << "x.JpEg" << int(MediaKind::Jpeg);
    QTest::newRow("movie long") << "CLIP.MPEG" << int(MediaKind::Movie);
    QTest::newRow("presentation") << "deck.pptx" << int(MediaKind::Presentation);
    // There is no extension here, so the kind has to come from the *ANIMATION= prefix.
    QTest::newRow("animation cell") << "*ANIMATION=SUBD0001" << int(MediaKind::Animation);
    QTest::newRow("thumbnail is no medium") << "DCSD0000.JPS" << int(MediaKind::Other);
    // The only point belongs to the folder. Taking the text after the last point of the whole path
    // would look at the wrong part.
    QTest::newRow("point in the folder only") << "my.mpg/file" << int(MediaKind::Other);
    // These letters look like JPG but are other characters, and they must not be folded into the
    // ASCII ones.
    QTest::newRow("full-width extension") << QString::fromUtf8("A.ＪＰＧ") << int(MediaKind::Other);
}

void TestScenarioFile::mediaKind()
{
    QFETCH(QString, name);
    QTEST(int(MediaKindOf(name)), "kind");
}

void TestScenarioFile::modelMovesAndRemovesRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    // The destination is the row before which the block lands, counted before anything moves: rows
    // 0 and 1 moved to 4 turn ABCD into CDAB.
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("order");
    QTest::newRow("down") << 0 << 2 << 4 << "CDAB";
    QTest::newRow("up") << 2 << 2 << 0 << "CDAB";
    QTest::newRow("to the end") << 1 << 1 << 4 << "ACDB";
    // The block covers rows 1 and 2, so destination 2 lies inside it and nothing may move.
    QTest::newRow("onto itself refused") << 1 << 2 << 2 << "ABCD";
    // Row 3 is the last one, so a block of two starting there is refused as a whole and not cut to
    // one row.
    QTest::newRow("past the end refused") << 3 << 2 << 0 << "ABCD";
}

void TestScenarioFile::modelMovesAndRemovesRows()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, destination);
    QFETCH(QString, order);
    CCellListModel model;
    // The tester listens to the model's signals and checks them against its contents, so it has to
    // be attached before the first insertion.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QChar c : QStringLiteral("ABCD")) {
        CCellRecord cell;
        cell.SetFile(QString(c) + QStringLiteral(".JPG"));
        // A row of -1 appends, which is what makes the starting order ABCD.
        model.InsertRow(-1, cell, -1);
    }
    // The key is taken before the move because row numbers change with it, while the key stays
    // with its record.
    const quint64 keyOfB = model.KeyOf(1);
    // An unchanged order in the data stands for a refused move, so MoveRows must return false
    // there and true otherwise.
    QCOMPARE(model.MoveRows(first, count, destination), order != QLatin1String("ABCD"));
    QString seen;
    for (const CCellRecord &cell : model.Records())
        seen += cell.m_strFile.at(0);
    QCOMPARE(seen, order);
    // A thumbnail still being made finds its row after the move.
    QCOMPARE(model.RowOfKey(keyOfB), int(order.indexOf(u'B')));

    // Unlike a move, a removal that runs past the end is cut to the rows present: ten from row 1
    // removes three and leaves the first.
    model.RemoveRows(1, 10);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.Records().constFirst().m_strFile.at(0), order.at(0));
}

void TestScenarioFile::modelRoles()
{
    CCellListModel model;
    // The spy is attached before the insertion, so the count of 1 below also shows that inserting
    // a row sends no dataChanged.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    CCellRecord cell;
    cell.SetFile(QStringLiteral("DCSD0000.JPG"));
    QImage thumb(4, 4, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    const int row = model.InsertRow(-1, cell, model.AddThumbnailImage(thumb));
    cell.m_strShown = QStringLiteral("0");
    model.SetFields(row, cell);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.index(row, CCellListModel::ColFile).data().toString(), QStringLiteral("DCSD0000.JPG"));
    QCOMPARE(model.index(row, CCellListModel::ColThumbnail).data(CCellListModel::ShownRole).toString(), QStringLiteral("0"));
    // The cell was inserted with the id from AddThumbnailImage; the image must still be found
    // after SetFields has replaced the record's fields.
    QCOMPARE(model.index(row, CCellListModel::ColThumbnail).data(Qt::DecorationRole).value<QImage>(), thumb);
    QCOMPARE(model.index(row, 0).data(CCellListModel::RecordRole).value<CCellRecord>(), cell);
}

QVX_TEST_MAIN(TestScenarioFile)
#include "tst_scenariofile.moc"
