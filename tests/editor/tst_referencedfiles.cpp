// What a scenario refers to, and the close-time clean-up that removes the rest of the
// program-made files: whole generated names only, inside the data folder only, no links
// followed, nothing at all after a failed collection.

#include "appservices.h"
#include "delivery/deliveryfixtures.h"
#include "folderpurge.h"
#include "referencedfileset.h"
#include "scenarioheader.h"
#include "tst_cellsupport.h"

#include <QtTest>

using celltest::entries;

namespace {

// Shared animation scenario with two frames in its data section. One frame name is in lower case,
// to show how the collected list spells it, and SHAPE009.JPG stands after [/Data], so a file of
// that name counts as unreferenced.
const QByteArray kRvx = "[Project]\nSUBD\nVERSION=02.00\nBG_COLOR=000000\nPLAY_MODE=ANIMATION\nBG_MUSIC=OFF\n"
                        "[/Project]\n[Data]\nSLIDE001.JPG,MANU,0030,NONE     ,0000,0000,1024,0768\n"
                        "shape001.jpg,AUTO,0001,WIPE_LE  ,0010,0010,0100,0100\n[/Data]\nSHAPE009.JPG,after the end\n";

// The data folder lies inside the scenario folder and bears the same name, SHOW/SHOW. Nothing is
// created on disk here. The music file counts as a reference, as collectsWhatTheCellsName() shows.
CScenarioHeader headerIn(const testutils::Sandbox &box)
{
    CScenarioHeader h;
    h.m_strName = QStringLiteral("SHOW");
    h.m_strScenarioFolder = box.filePath(QStringLiteral("SHOW"));
    h.m_strDataFolder = box.filePath(QStringLiteral("SHOW/SHOW"));
    h.m_strMusic = QStringLiteral("DCSD0009.WAV");
    return h;
}

QList<CCellRecord> cells(const QStringList &files)
{
    QList<CCellRecord> list;
    for (const QString &f : files) {
        CCellRecord r;
        r.m_strFile = f;
        list << r;
    }
    return list;
}

// Relative paths of everything under `root`, folders with a trailing "/", links marked.
QStringList tree(const QString &root)
{
    QStringList out;
    // Without FollowSymlinks the iterator lists a link but does not descend into a linked folder,
    // so files outside the root stay out of the result. QDir::System brings in links whose target
    // is gone.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString rel = QDir(root).relativeFilePath(path);
        // Must be asked before isDir(), which follows the link and would report a linked folder as
        // a plain one.
        if (info.isSymLink())
            rel += QStringLiteral("@");
        else if (info.isDir())
            rel += u'/';
        out << rel;
    }
    // The iterator's order is not defined. Sorting goes by character code and the expected lists
    // must follow it: "SHOW.SIT" comes before "SHOW/" because '.' is smaller than '/'.
    out.sort();
    return out;
}

} // namespace

class TestReferencedFiles : public QObject
{
    Q_OBJECT

private slots:
    void collectsWhatTheCellsName();
    void collectionFailures_data();
    void collectionFailures();
    void wholeGeneratedNames_data();
    void wholeGeneratedNames();
    void purgeKeepsReferencedAndForeignFiles();
    void purgeBudgetEntersTwoAnimationFolders();
    void purgeStaysInsideTheScenario();
    void purgeNeverEntersAnotherVolume();
    void lowerCaseCopyListsNamesAsOnDisk();
    void noPurgeAfterFailedCollection();
};

void TestReferencedFiles::collectsWhatTheCellsName()
{
    testutils::Sandbox box;
    box.write(QStringLiteral("SHOW/SHOW/SUBD0002.RVX"), kRvx);
    // The folder stays empty and the pictures do not exist either, yet the collection is complete:
    // the names come from the rows and from the .RVX, which is the file that has to be readable.
    box.mkdir(QStringLiteral("SHOW/SHOW/SUBD0002"));
    const CScenarioHeader h = headerIn(box);
    ReferencedFileSet refs;
    QCOMPARE(refs.Collect(h, cells({QStringLiteral("DCSD0001.JPG"), QStringLiteral("*ANIMATION=SUBD0002"),
                                    QStringLiteral("DCSD0003.MPG")})),
             ReferencedFileSet::Complete);
    const QString s = h.m_strScenarioFolder;
    const QString d = h.m_strDataFolder;
    // The scenario's own files and the music come first, then the cells in row order with their
    // thumbnails: .JPG brings .JPS, .MPG brings .MPS. For the animation the first frame stands
    // before the thumbnail and the second after it. SHAPE009.JPG is absent because reading ends at
    // [/Data].
    QCOMPARE(refs.Files(), QStringList({s + "/JPEGGRADE.DAT", s + "/SHOW.SIT", d + "/DCSD0009.WAV",
                                        d + "/DCSD0001.JPG", d + "/DCSD0001.JPS", d + "/SUBD0002.RVX",
                                        d + "/SUBD0002/SLIDE001.JPG", d + "/SUBD0002.JPS",
                                        d + "/SUBD0002/SHAPE001.JPG", d + "/DCSD0003.MPG", d + "/DCSD0003.MPS"}));
    QCOMPARE(refs.Folders(), QStringList({d, d + "/SUBD0002"}));
}

void TestReferencedFiles::collectionFailures_data()
{
    QTest::addColumn<QByteArray>("rvx"); // empty: no file at all
    QTest::addColumn<int>("result");
    QTest::newRow("animation scenario missing") << QByteArray() << int(ReferencedFileSet::RvxUnreadable);
    // The file can be opened, but a blank line interrupts its header and [/Project] is missing, so
    // the lines under [Data] are not accepted.
    QTest::newRow("no data section") << QByteArray("[Project]\nSUBD\n\n[Data]\nX.JPG\n")
                                      << int(ReferencedFileSet::RvxBroken);
}

void TestReferencedFiles::collectionFailures()
{
    QFETCH(QByteArray, rvx);
    QFETCH(int, result);
    testutils::Sandbox box;
    box.mkdir(QStringLiteral("SHOW/SHOW"));
    if (!rvx.isEmpty())
        box.write(QStringLiteral("SHOW/SHOW/SUBD0002.RVX"), rvx);
    ReferencedFileSet refs;
    // The animation cell stands first: the picture behind it must not appear in the list, which
    // shows that collecting stops at the failure.
    QCOMPARE(int(refs.Collect(headerIn(box), cells({QStringLiteral("*ANIMATION=SUBD0002"),
                                                     QStringLiteral("DCSD0001.JPG")}))),
             result);
    QVERIFY(!refs.IsComplete());
    QVERIFY(!refs.Files().contains(box.filePath(QStringLiteral("SHOW/SHOW/DCSD0001.JPG"))));
}

void TestReferencedFiles::wholeGeneratedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("generated");
    // A name passes with an upper-case prefix followed by a full run of digits: four after DCSD
    // and SUBD, three after SLIDE and SHAPE. A folder has no suffix, and a backup's .RV_ is
    // accepted too.
    QTest::newRow("picture") << "DCSD0001.JPG" << true;
    QTest::newRow("thumbnail") << "DCSD0001.JPS" << true;
    QTest::newRow("animation backup") << "SUBD0002.RV_" << true;
    QTest::newRow("animation folder") << "SUBD0002" << true;
    QTest::newRow("captured slide") << "SLIDE001.JPG" << true;
    QTest::newRow("captured shape") << "SHAPE012.JPG" << true;
    QTest::newRow("prefix only") << "DCSD notes.txt" << false;
    QTest::newRow("prefix and letters") << "DCSDX.JPG" << false;
    QTest::newRow("too few digits") << "SUBD001" << false;
    QTest::newRow("lower case") << "dcsd0001.jpg" << false;
    // As long as SLIDE001.JPG and different in the fifth character alone, so a check for "SLID"
    // plus any four characters would let it through.
    QTest::newRow("SLID without E") << "SLID0001.JPG" << false;
    QTest::newRow("user's file") << "NOTES.TXT" << false;
}

void TestReferencedFiles::wholeGeneratedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, generated);
    QCOMPARE(CFolderPurge::IsWholeGeneratedName(name), generated);
}

void TestReferencedFiles::purgeKeepsReferencedAndForeignFiles()
{
    testutils::Sandbox box;
    // The list mixes a cell in use (DCSD0001), an unused one (DCSD0005), names that are not
    // generated, an animation in use with one stray frame (SHAPE007), and two unused animation
    // folders, one of which also holds mine.txt.
    for (const char *f : {"SHOW/SHOW.SIT", "SHOW/JPEGGRADE.DAT", "SHOW/SHOW/DCSD0001.JPG", "SHOW/SHOW/DCSD0001.JPS",
                          "SHOW/SHOW/DCSD0005.JPG", "SHOW/SHOW/DCSD0005.JPS", "SHOW/SHOW/DCSD notes.txt",
                          "SHOW/SHOW/NOTES.TXT", "SHOW/SHOW/SUBD0002/SLIDE001.JPG", "SHOW/SHOW/SUBD0002/SHAPE001.JPG",
                          "SHOW/SHOW/SUBD0002/SHAPE007.JPG", "SHOW/SHOW/SUBD0002.JPS", "SHOW/SHOW/SUBD0002.BAK",
                          "SHOW/SHOW/SUBD0008/SHAPE001.JPG", "SHOW/SHOW/SUBD0009/SHAPE001.JPG",
                          "SHOW/SHOW/SUBD0009/mine.txt", "outside/DCSD0001.JPG", "outside/keep/SHAPE001.JPG"})
        box.write(QString::fromLatin1(f), "x");
    box.write(QStringLiteral("SHOW/SHOW/SUBD0002.RVX"), kRvx);
    const QString d = box.filePath(QStringLiteral("SHOW/SHOW"));
    // QFile::link takes the target first and the link's own path second. Both links bear generated
    // names and nothing refers to them, so the purge has to remove the links themselves.
    QVERIFY(QFile::link(box.filePath(QStringLiteral("outside/DCSD0001.JPG")), d + QStringLiteral("/DCSD0006.JPG")));
    QVERIFY(QFile::link(box.filePath(QStringLiteral("outside/keep")), d + QStringLiteral("/SUBD0007")));

    CScenarioHeader h = headerIn(box);
    h.m_strMusic = QStringLiteral("OFF");
    ReferencedFileSet refs;
    QCOMPARE(refs.Collect(h, cells({QStringLiteral("DCSD0001.JPG"), QStringLiteral("*ANIMATION=SUBD0002")})),
             ReferencedFileSet::Complete);
    CFolderPurge::PurgeScenario(h, refs);
    // SUBD0008 is gone because nothing was left in it, while SUBD0009 lost its frame but stays for
    // mine.txt. SUBD0002.BAK goes although its animation is in use: beside the folder, the set
    // names just the .RVX and the .JPS.
    QCOMPARE(tree(box.filePath(QStringLiteral("SHOW"))),
             QStringList({"JPEGGRADE.DAT", "SHOW.SIT", "SHOW/", "SHOW/DCSD notes.txt", "SHOW/DCSD0001.JPG",
                          "SHOW/DCSD0001.JPS", "SHOW/NOTES.TXT", "SHOW/SUBD0002.JPS", "SHOW/SUBD0002.RVX",
                          "SHOW/SUBD0002/", "SHOW/SUBD0002/SHAPE001.JPG", "SHOW/SUBD0002/SLIDE001.JPG",
                          "SHOW/SUBD0009/", "SHOW/SUBD0009/mine.txt"}));
    // The links went; what they pointed at did not.
    QCOMPARE(tree(box.filePath(QStringLiteral("outside"))),
             QStringList({"DCSD0001.JPG", "keep/", "keep/SHAPE001.JPG"}));
}

void TestReferencedFiles::purgeBudgetEntersTwoAnimationFolders()
{
    testutils::Sandbox box;
    QStringList names;
    for (const char *base : {"SUBD0001", "SUBD0002", "SUBD0003"}) {
        const QString b = QString::fromLatin1(base);
        box.write(QStringLiteral("SHOW/SHOW/%1.RVX").arg(b), kRvx);
        box.write(QStringLiteral("SHOW/SHOW/%1.JPS").arg(b), "x");
        box.write(QStringLiteral("SHOW/SHOW/%1/SLIDE001.JPG").arg(b), "x");
        box.write(QStringLiteral("SHOW/SHOW/%1/SHAPE009.JPG").arg(b), "stale");
        names << QStringLiteral("*ANIMATION=") + b;
    }
    const CScenarioHeader h = headerIn(box);
    ReferencedFileSet refs;
    QCOMPARE(refs.Collect(h, cells(names)), ReferencedFileSet::Complete);
    // The last argument limits how many animation folders are looked through. With 2, SUBD0001 and
    // SUBD0002 lose their stale SHAPE009.JPG, and SUBD0003 keeps its own although it is just as
    // unreferenced.
    CFolderPurge::PurgeScenario(h, refs, 2);
    QVERIFY(!QFile::exists(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0001/SHAPE009.JPG"))));
    QVERIFY(!QFile::exists(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0002/SHAPE009.JPG"))));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0003/SHAPE009.JPG"))));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0001/SLIDE001.JPG"))));
}

void TestReferencedFiles::purgeStaysInsideTheScenario()
{
    // A scenario file saved straight into a folder of the user's: the clean-up touches the
    // data folder only, and nothing when the data folder is a link to somewhere else.
    testutils::Sandbox box;
    box.write(QStringLiteral("Documents/SHOW.SIT"), "x");
    // This picture and the folder below carry generated names and nothing refers to them. What
    // protects them is that they lie beside the data folder and not in it.
    box.write(QStringLiteral("Documents/DCSD0001.JPG"), "the user's");
    box.write(QStringLiteral("Documents/SUBD0001/SHAPE001.JPG"), "the user's");
    box.write(QStringLiteral("elsewhere/DCSD0004.JPG"), "not the scenario's");
    QVERIFY(QFile::link(box.filePath(QStringLiteral("elsewhere")), box.filePath(QStringLiteral("Documents/SHOW"))));
    CScenarioHeader h;
    h.m_strName = QStringLiteral("SHOW");
    h.m_strScenarioFolder = box.filePath(QStringLiteral("Documents"));
    h.m_strDataFolder = box.filePath(QStringLiteral("Documents/SHOW"));
    ReferencedFileSet refs;
    // There are no cells, so DCSD0004.JPG behind the link is unreferenced and would be deleted if
    // the link were followed.
    QCOMPARE(refs.Collect(h, {}), ReferencedFileSet::Complete);
    CFolderPurge::PurgeScenario(h, refs);
    QCOMPARE(tree(box.filePath(QStringLiteral("Documents"))),
             QStringList({"DCSD0001.JPG", "SHOW.SIT", "SHOW@", "SUBD0001/", "SUBD0001/SHAPE001.JPG"}));
    QVERIFY(QFile::exists(box.filePath(QStringLiteral("elsewhere/DCSD0004.JPG"))));
}

void TestReferencedFiles::purgeNeverEntersAnotherVolume()
{
    // Another volume mounted on a program-named folder of the data folder: the clean-up at
    // closing leaves it and everything on it alone.
    testutils::Sandbox box;
    box.write(QStringLiteral("SHOW/SHOW.SIT"), "x");
    // Its removal proves that the purge did run and did not simply give up because of the mount.
    box.write(QStringLiteral("SHOW/SHOW/DCSD0005.JPG"), "unreferenced");
    deliveryfixtures::ScratchMount volume(box.filePath(QStringLiteral("SHOW/SHOW/SUBD0003")), "tmpfs", "size=1m");
    DELIVERY_MOUNT_OR_SKIP(volume);
    // Must be written after the mount. Written earlier, it would lie in the folder beneath and be
    // hidden by the volume.
    box.write(QStringLiteral("SHOW/SHOW/SUBD0003/SLIDE001.JPG"), "on another volume");
    CScenarioHeader h = headerIn(box);
    h.m_strMusic = QStringLiteral("OFF");
    ReferencedFileSet refs;
    QCOMPARE(refs.Collect(h, {}), ReferencedFileSet::Complete);
    CFolderPurge::PurgeScenario(h, refs);
    QVERIFY(!QFile::exists(box.filePath(QStringLiteral("SHOW/SHOW/DCSD0005.JPG"))));
    QCOMPARE(box.read(QStringLiteral("SHOW/SHOW/SUBD0003/SLIDE001.JPG")), QByteArray("on another volume"));
}

void TestReferencedFiles::lowerCaseCopyListsNamesAsOnDisk()
{
    // A scenario copied from a FAT drive: the rows say DCSD0001.JPG, the disk dcsd0001.jpg.
    // The transfer copies what the list names, so the list names what is on disk.
    testutils::Sandbox box;
    box.write(QStringLiteral("SHOW/show/dcsd0001.jpg"), "x");
    // Mixed case matches neither the row's spelling nor an all-lower-case one, so the name has to
    // be looked up on disk and cannot be had by converting letters.
    box.write(QStringLiteral("SHOW/show/Dcsd0001.Jps"), "x");
    box.write(QStringLiteral("SHOW/show/subd0002.rvx"), kRvx);
    box.write(QStringLiteral("SHOW/show/subd0002/slide001.jpg"), "x");
    CScenarioHeader h = headerIn(box);
    h.m_strMusic = QStringLiteral("OFF");
    h.m_strDataFolder = box.filePath(QStringLiteral("SHOW/show"));
    ReferencedFileSet refs;
    QCOMPARE(refs.Collect(h, cells({QStringLiteral("DCSD0001.JPG"), QStringLiteral("*ANIMATION=SUBD0002")})),
             ReferencedFileSet::Complete);
    const QString d = h.m_strDataFolder;
    for (const QString &name : {QStringLiteral("/dcsd0001.jpg"), QStringLiteral("/Dcsd0001.Jps"),
                                QStringLiteral("/subd0002.rvx"), QStringLiteral("/subd0002/slide001.jpg")})
        QVERIFY2(refs.Files().contains(d + name), qPrintable(name));
    QVERIFY(refs.Folders().contains(d + QStringLiteral("/subd0002")));
}

void TestReferencedFiles::noPurgeAfterFailedCollection()
{
    testutils::Sandbox box;
    testutils::RecordingMessageBoxes boxes;
    const QString sit = celltest::writeScenario(box.path(), QStringLiteral("SHOW"),
                                                {QStringLiteral("*ANIMATION=SUBD0001.RVX,1"),
                                                 QStringLiteral("DCSD0002.JPG,DCSD0002.JPS,1,AUTO,0030,NONE     ")});
    const QString data = box.filePath(QStringLiteral("SHOW/SHOW"));
    box.write(QStringLiteral("SHOW/SHOW/SUBD0001.RVX"), kRvx);
    celltest::writePictureCell(data, QStringLiteral("SUBD0001.JPG"), Qt::red); // gives SUBD0001.JPS
    celltest::writePictureCell(data, QStringLiteral("DCSD0002.JPG"), Qt::red);
    // A close with a complete collection would remove this file, so its survival is what the last
    // comparison is about.
    box.write(QStringLiteral("SHOW/SHOW/DCSD0005.JPG"), "unreferenced");
    celltest::OpenScenario s;
    QVERIFY(s.open(sit));
    QCOMPARE(s.view->Model()->rowCount(), 2);
    QVERIFY(s.view->OnFileSave());
    // Removed after the save, so the rows still name an animation that can no longer be read. With
    // the backup gone as well, no copy of it remains in the data folder.
    QFile::remove(QDir(data).filePath(QStringLiteral("SUBD0001.RVX")));
    QVERIFY(QFile::remove(QDir(data).filePath(QStringLiteral("SUBD0001.BAK")))); // made by the save
    // Taken after the deletions, so that the comparison shows what closing alone did.
    const QStringList before = entries(data);
    s.doc->OnCloseDocument();
    QCOMPARE(boxes.ids(), QList<int>{1007});
    QCOMPARE(entries(data), before);
}

QVX_TEST_MAIN(TestReferencedFiles)
#include "tst_referencedfiles.moc"
