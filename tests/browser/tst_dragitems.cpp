// The private drag format: what each source writes and what a drop accepts.

#include "dragitems.h"
#include "testutils.h"

#include <QMimeData>
#include <QtTest>

using namespace DragItems;

// Pins down the byte layout of drag payloads from both ends. The writers' results are compared
// byte for byte with literals, then Parse reads written payloads back and refuses a table of
// damaged ones, and last the same bytes travel inside QMimeData as in a drag. A slot with a table
// gets its rows from the method of the same name ending in _data, which Qt Test runs first, so a
// new case is a new row. The slots share no state.
class TestDragItems : public QObject
{
    Q_OBJECT
private slots:
    void writers_data();
    void writers();
    void slidesRoundTrip();
    void parseRefuses_data();
    void parseRefuses();
    void mimeData();
    void fileLists_data();
    void fileLists();
};

void TestDragItems::writers_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");
    // The length is passed because the constructor would otherwise stop at the first zero byte. It
    // counts that closing zero: 10 bytes of marker, 15 of path and 1 zero make 26. Without it the
    // row would not notice a missing terminator.
    QTest::newRow("rows: marker then the data folder") << MakeRowsPayload(QStringLiteral("/home/u/SCN/SCN"))
                                                      << QByteArray("-/?QVX2?/-/home/u/SCN/SCN\0", 26);
    // Indices are zero-based, so slides 2 and 5 are written as 1 and 4. The count comes first,
    // then the indices, each right-aligned in four characters: 10 + 3 * 4 + 1 = 23 bytes.
    QTest::newRow("slides 2 and 5: count and indices in four-character fields")
        << MakeSlidesPayload({1, 4}) << QByteArray("-/?PPTS?/-   2   1   4\0", 23);
    QTest::newRow("browser file: marker then the path")
        << MakeBrowserFilePayload(QStringLiteral("/m/a.jpg")) << QByteArray("-/?FBID?/-/m/a.jpg\0", 19);
    QTest::newRow("plain text for the clipboard has no marker")
        << MakeGlobalText(QStringLiteral("/m/a.jpg")) << QByteArray("/m/a.jpg\0", 9);
    QTest::newRow("a slide index that four characters cannot hold is not written")
        << MakeSlidesPayload({10000}) << QByteArray();
    QTest::newRow("no slides, no payload") << MakeSlidesPayload({}) << QByteArray();
    QTest::newRow("file list: every path zero-terminated")
        << MakeFileListPayload({QStringLiteral("/m/a.jpg"), QStringLiteral("/m/b c.mpg")})
        << QByteArray("/m/a.jpg\0/m/b c.mpg\0", 20);
    // One unusable name voids the whole list. The good /m/a.jpg is not written alone, so a drop
    // cannot receive fewer files than were dragged without anyone noticing.
    QTest::newRow("file list with a line break in a name is not written")
        << MakeFileListPayload({QStringLiteral("/m/a.jpg"), QStringLiteral("/m/b\n.jpg")}) << QByteArray();
    QTest::newRow("no files, no list") << MakeFileListPayload({}) << QByteArray();
}

void TestDragItems::writers()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    QCOMPARE(payload, expected);
}

void TestDragItems::slidesRoundTrip()
{
    // 0 and 9999 are the ends of what a four-character field holds; 10000 is refused in
    // writers_data. The indices ascend without repeats because Parse refuses them otherwise.
    const Payload slides = Parse(MakeSlidesPayload({0, 4, 7, 9999}));
    QCOMPARE(slides.kind, Kind::Slides);
    QCOMPARE(slides.slides, QList<int>({0, 4, 7, 9999}));

    const Payload rows = Parse(MakeRowsPayload(QStringLiteral("/s/データ")));
    QCOMPARE(rows.kind, Kind::Rows);
    QCOMPARE(rows.text, QStringLiteral("/s/データ"));

    // A payload without its closing zero byte is read the same way.
    QByteArray open = MakeBrowserFilePayload(QStringLiteral("/x/b.mpg"));
    open.chop(1);
    QCOMPARE(Parse(open).kind, Kind::BrowserFiles);
    QCOMPARE(Parse(open).text, QStringLiteral("/x/b.mpg"));

    // Dots inside a name are no parent folder.
    QCOMPARE(Parse(MakeBrowserFilePayload(QStringLiteral("/m/..old/a..b.jpg"))).kind, Kind::BrowserFiles);
}

// Literals given without a length end before their zero byte, so these payloads have no closing
// one. Parse accepts that, as slidesRoundTrip shows, so it cannot be what makes a row fail.
void TestDragItems::parseRefuses_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter than a marker") << QByteArray("-/?QVX2");
    QTest::newRow("unknown marker") << QByteArray("-/?XXXX?/-/a/b");
    QTest::newRow("marker in other letter case") << QByteArray("-/?qvx2?/-/a/b");
    QTest::newRow("rows with a relative folder") << QByteArray("-/?QVX2?/-data");
    QTest::newRow("rows with no folder") << QByteArray("-/?QVX2?/-");
    QTest::newRow("file path with a line break") << QByteArray("-/?FBID?/-/a/b\n/c");
    QTest::newRow("file path climbing out") << QByteArray("-/?FBID?/-/x/../../etc/passwd");
    QTest::newRow("rows folder climbing out") << QByteArray("-/?QVX2?/-/a/../../etc");
    QTest::newRow("file path with a dot part") << QByteArray("-/?FBID?/-/a/./b.jpg");
    QTest::newRow("folder ending in a parent part") << QByteArray("-/?QVX2?/-/a/..");
    QTest::newRow("zero byte inside the text") << QByteArray("-/?FBID?/-/a\0/b", 15);
    QTest::newRow("slides: count says more than follows") << QByteArray("-/?PPTS?/-   3   0   1");
    QTest::newRow("slides: count says fewer than follow") << QByteArray("-/?PPTS?/-   1   0   1");
    QTest::newRow("slides: count 0") << QByteArray("-/?PPTS?/-   0");
    QTest::newRow("slides: negative index") << QByteArray("-/?PPTS?/-   1  -1");
    QTest::newRow("slides: letters in a field") << QByteArray("-/?PPTS?/-   1  1a");
    QTest::newRow("slides: blank field") << QByteArray("-/?PPTS?/-   1    ");
    QTest::newRow("slides: indices out of order") << QByteArray("-/?PPTS?/-   2   4   1");
    QTest::newRow("slides: the same slide twice") << QByteArray("-/?PPTS?/-   2   4   4");
    QTest::newRow("slides: ragged body") << QByteArray("-/?PPTS?/-   1   0 ");
    // Read leniently, this would be count 1 and index 2. The writer pads with blanks, so other
    // spellings of the same numbers are refused.
    QTest::newRow("slides: leading zeros") << QByteArray("-/?PPTS?/-0001  02");
    QTest::newRow("slides: zero index written twice") << QByteArray("-/?PPTS?/-   1  00");
    // The marker and the slash add 11 bytes to kMaxPayloadBytes, which puts the payload over the
    // limit while its path is otherwise well formed.
    QTest::newRow("huge") << (QByteArray("-/?FBID?/-/") + QByteArray(kMaxPayloadBytes, 'a'));
}

void TestDragItems::parseRefuses()
{
    QFETCH(QByteArray, payload);
    const Payload parsed = Parse(payload);
    QCOMPARE(parsed.kind, Kind::None);
    // A refusal must leave both fields empty too, so that half-read content cannot reach a caller
    // that uses them without checking the kind.
    QVERIFY(parsed.text.isEmpty());
    QVERIFY(parsed.slides.isEmpty());
}

void TestDragItems::mimeData()
{
    std::unique_ptr<QMimeData> data(MakeMimeData(MakeRowsPayload(QStringLiteral("/d"))));
    QVERIFY(HasPayload(data.get()));
    QCOMPARE(Parse(PayloadOf(data.get())).kind, Kind::Rows);
    // Files from the desktop's file manager carry no payload of ours.
    QMimeData uris;
    uris.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/a.jpg"))});
    QVERIFY(!HasPayload(&uris));
    QVERIFY(PayloadOf(&uris).isEmpty());
}

// What a drop takes from a drag of the file browser: the list it carried, or refusal.
void TestDragItems::fileLists_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("list"); // "-" for no list beside the text
    QTest::addColumn<QStringList>("files");
    const QByteArray a = MakeBrowserFilePayload(QStringLiteral("/m/a.jpg"));
    QTest::newRow("the list, in order") << a << QByteArray("/m/a.jpg\0/m/b.jpg\0", 18)
                                        << QStringList({"/m/a.jpg", "/m/b.jpg"});
    QTest::newRow("no list: the text's file") << a << QByteArray("-") << QStringList({"/m/a.jpg"});
    QTest::newRow("list led by another file") << a << QByteArray("/m/b.jpg\0/m/a.jpg\0", 18) << QStringList();
    QTest::newRow("empty list") << a << QByteArray() << QStringList();
    QTest::newRow("list without its last zero byte") << a << QByteArray("/m/a.jpg\0/m/b.jpg", 17)
                                                     << QStringList();
    QTest::newRow("empty name in the list") << a << QByteArray("/m/a.jpg\0\0/m/b.jpg\0", 19) << QStringList();
    QTest::newRow("relative path in the list") << a << QByteArray("/m/a.jpg\0b.jpg\0", 15) << QStringList();
    QTest::newRow("parent part in the list") << a << QByteArray("/m/a.jpg\0/m/../b.jpg\0", 21)
                                             << QStringList();
    QTest::newRow("line break in the list") << a << QByteArray("/m/a.jpg\0/m/b\n.jpg\0", 19) << QStringList();
    // The loop includes kMaxFiles itself and so adds kMaxFiles + 1 paths, one too many. The zero
    // is appended as a one-byte array because a plain literal would end at it.
    QByteArray many;
    for (int i = 0; i <= kMaxFiles; ++i)
        many += "/m/a.jpg" + QByteArray(1, '\0');
    QTest::newRow("more files than a scenario holds") << a << many << QStringList();
    QTest::newRow("rows, not files") << MakeRowsPayload(QStringLiteral("/s")) << QByteArray("/s\0", 3)
                                     << QStringList();
}

void TestDragItems::fileLists()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, list);
    QFETCH(QStringList, files);
    std::unique_ptr<QMimeData> data(MakeMimeData(text));
    // An empty list is still set as a format. That keeps a list that is present but empty, which
    // is refused, apart from no list at all, where the text's file counts.
    if (list != "-")
        data->setData(QLatin1String(kFileListMimeType), list);
    QCOMPARE(BrowserFilesOf(data.get()), files);
    // Accepted lists must also survive the way back: parsed alone, written again to the same
    // bytes, and carried by the mime data made for a browser drag. Refused rows expect no files,
    // so there is nothing to write.
    if (!files.isEmpty() && list != "-") {
        QCOMPARE(ParseFileList(list), files);
        QCOMPARE(MakeFileListPayload(files), list);
        std::unique_ptr<QMimeData> made(MakeBrowserFilesMimeData(files));
        QCOMPARE(BrowserFilesOf(made.get()), files);
    }
}

QVX_TEST_MAIN(TestDragItems)
#include "tst_dragitems.moc"
