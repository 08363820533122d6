#pragma once

// Small presentations for the office backend's tests, written as flat XML and converted by
// the office itself into the formats users bring.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

namespace lodeck {

// The start of a flat presentation with 4:3 pages (style "PM1"), up to its own styles.
inline constexpr char kDocumentStart[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0"
 xmlns:anim="urn:oasis:names:tc:opendocument:xmlns:animation:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:xml="http://www.w3.org/XML/1998/namespace"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1">
   <style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm"
    fo:margin-right="0cm" fo:page-width="25.4cm" fo:page-height="19.05cm" style:print-orientation="landscape"/>
  </style:page-layout>
)";

// Filled red, blue and green boxes ("gr1" to "gr3").
inline constexpr char kBoxStyles[] = R"(  <style:style style:name="gr1" style:family="graphic">
   <style:graphic-properties draw:fill="solid" draw:fill-color="#c00000" draw:stroke="none"/>
  </style:style>
  <style:style style:name="gr2" style:family="graphic">
   <style:graphic-properties draw:fill="solid" draw:fill-color="#0030c0" draw:stroke="none"/>
  </style:style>
  <style:style style:name="gr3" style:family="graphic">
   <style:graphic-properties draw:fill="solid" draw:fill-color="#00a000" draw:stroke="none"/>
  </style:style>
)";

// Three 720 x 540 pt slides: slide 1 wipes in and has two shapes flying in from the left on
// two clicks; slide 2 is hidden; slide 3 dissolves in and has one shape appearing on a click.
inline QByteArray threeSlideDeck()
{
    return QByteArray(kDocumentStart) + R"(  <style:style style:name="dp1" style:family="drawing-page">
   <style:drawing-page-properties presentation:transition-type="manual" smil:type="barWipe"
    smil:subtype="leftToRight" presentation:display-footer="false"/>
  </style:style>
  <style:style style:name="dp2" style:family="drawing-page">
   <style:drawing-page-properties presentation:visibility="hidden"/>
  </style:style>
  <style:style style:name="dp3" style:family="drawing-page">
   <style:drawing-page-properties presentation:transition-type="manual" smil:type="dissolve"/>
  </style:style>
)" + kBoxStyles + R"( </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="First" draw:style-name="dp1" draw:master-page-name="Default">
    <draw:rect draw:name="Red" draw:style-name="gr1" xml:id="s1a" draw:id="s1a" svg:x="2cm" svg:y="2cm" svg:width="8cm" svg:height="6cm"/>
    <draw:rect draw:name="Blue" draw:style-name="gr2" xml:id="s1b" draw:id="s1b" svg:x="12cm" svg:y="10cm" svg:width="8cm" svg:height="6cm"/>
    <anim:par presentation:node-type="timing-root">
     <anim:seq presentation:node-type="main-sequence">
      <anim:par smil:begin="next">
       <anim:par smil:begin="0s">
        <anim:par smil:begin="0s" smil:fill="hold" presentation:node-type="on-click" presentation:preset-class="entrance" presentation:preset-id="ooo-entrance-fly-in" presentation:preset-sub-type="from-left">
         <anim:set smil:begin="0s" smil:dur="0.001s" smil:fill="hold" smil:targetElement="s1a" smil:attributeName="visibility" smil:to="visible"/>
         <anim:animate smil:dur="0.3s" smil:fill="hold" smil:targetElement="s1a" smil:attributeName="x" smil:values="0-width/2;x" smil:keyTimes="0;1" presentation:additive="base"/>
         <anim:animate smil:dur="0.3s" smil:fill="hold" smil:targetElement="s1a" smil:attributeName="y" smil:values="y;y" smil:keyTimes="0;1" presentation:additive="base"/>
        </anim:par>
       </anim:par>
      </anim:par>
      <anim:par smil:begin="next">
       <anim:par smil:begin="0s">
        <anim:par smil:begin="0s" smil:fill="hold" presentation:node-type="on-click" presentation:preset-class="entrance" presentation:preset-id="ooo-entrance-fly-in" presentation:preset-sub-type="from-left">
         <anim:set smil:begin="0s" smil:dur="0.001s" smil:fill="hold" smil:targetElement="s1b" smil:attributeName="visibility" smil:to="visible"/>
         <anim:animate smil:dur="0.3s" smil:fill="hold" smil:targetElement="s1b" smil:attributeName="x" smil:values="0-width/2;x" smil:keyTimes="0;1" presentation:additive="base"/>
         <anim:animate smil:dur="0.3s" smil:fill="hold" smil:targetElement="s1b" smil:attributeName="y" smil:values="y;y" smil:keyTimes="0;1" presentation:additive="base"/>
        </anim:par>
       </anim:par>
      </anim:par>
     </anim:seq>
    </anim:par>
   </draw:page>
   <draw:page draw:name="Hidden" draw:style-name="dp2" draw:master-page-name="Default">
    <draw:rect draw:name="Grey" draw:style-name="gr2" svg:x="5cm" svg:y="5cm" svg:width="4cm" svg:height="4cm"/>
   </draw:page>
   <draw:page draw:name="Last" draw:style-name="dp3" draw:master-page-name="Default">
    <draw:rect draw:name="Green" draw:style-name="gr3" xml:id="s3a" draw:id="s3a" svg:x="6cm" svg:y="4cm" svg:width="12cm" svg:height="9cm"/>
    <anim:par presentation:node-type="timing-root">
     <anim:seq presentation:node-type="main-sequence">
      <anim:par smil:begin="next">
       <anim:par smil:begin="0s">
        <anim:par smil:begin="0s" smil:fill="hold" presentation:node-type="on-click" presentation:preset-class="entrance" presentation:preset-id="ooo-entrance-appear">
         <anim:set smil:begin="0s" smil:dur="0.001s" smil:fill="hold" smil:targetElement="s3a" smil:attributeName="visibility" smil:to="visible"/>
        </anim:par>
       </anim:par>
      </anim:par>
      <anim:par smil:begin="next">
       <anim:par smil:begin="0s">
        <anim:par smil:begin="0s" smil:fill="hold" presentation:node-type="on-click" presentation:preset-class="exit" presentation:preset-id="ooo-exit-disappear">
         <anim:set smil:begin="0s" smil:dur="0.001s" smil:fill="hold" smil:targetElement="s3a" smil:attributeName="visibility" smil:to="hidden"/>
        </anim:par>
       </anim:par>
      </anim:par>
     </anim:seq>
    </anim:par>
   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
)";
}

namespace detail {

// An effect node; `delay` is how long after its start it waits before it plays.
inline QString effectXml(const char *nodeType, const char *presetClass, const char *presetId, const QString &target,
                         const QString &body, double delay = 0)
{
    return QStringLiteral("<anim:par smil:begin=\"%5s\" smil:fill=\"hold\" presentation:node-type=\"%1\" "
                          "presentation:preset-class=\"%2\" presentation:preset-id=\"%3\">%4</anim:par>\n")
        .arg(QLatin1String(nodeType), QLatin1String(presetClass), QLatin1String(presetId), body.arg(target))
        .arg(delay);
}

inline QString appear(const char *nodeType, const QString &target)
{
    return effectXml(nodeType, "entrance", "ooo-entrance-appear", target,
                     QStringLiteral("<anim:set smil:begin=\"0s\" smil:dur=\"0.001s\" smil:fill=\"hold\" "
                                    "smil:targetElement=\"%1\" smil:attributeName=\"visibility\" smil:to=\"visible\"/>"));
}

inline QString fadeIn(const char *nodeType, const QString &target)
{
    return effectXml(nodeType, "entrance", "ooo-entrance-fade-in", target,
                     QStringLiteral("<anim:set smil:begin=\"0s\" smil:dur=\"0.001s\" smil:fill=\"hold\" "
                                    "smil:targetElement=\"%1\" smil:attributeName=\"visibility\" smil:to=\"visible\"/>"
                                    "<anim:transitionFilter smil:dur=\"0.3s\" smil:targetElement=\"%1\" "
                                    "smil:type=\"fade\" smil:subtype=\"crossfade\"/>"));
}

inline QString disappear(const char *nodeType, const QString &target)
{
    return effectXml(nodeType, "exit", "ooo-exit-disappear", target,
                     QStringLiteral("<anim:set smil:begin=\"0s\" smil:dur=\"0.001s\" smil:fill=\"hold\" "
                                    "smil:targetElement=\"%1\" smil:attributeName=\"visibility\" smil:to=\"hidden\"/>"));
}

inline QString flyIn(const char *nodeType, const QString &target, double delay = 0)
{
    return effectXml(nodeType, "entrance", "ooo-entrance-fly-in", target,
                     QStringLiteral("<anim:set smil:begin=\"0s\" smil:dur=\"0.001s\" smil:fill=\"hold\" "
                                    "smil:targetElement=\"%1\" smil:attributeName=\"visibility\" smil:to=\"visible\"/>"
                                    "<anim:animate smil:dur=\"0.3s\" smil:fill=\"hold\" smil:targetElement=\"%1\" "
                                    "smil:attributeName=\"x\" smil:values=\"0-width/2;x\" smil:keyTimes=\"0;1\" "
                                    "presentation:additive=\"base\"/>"),
                     delay);
}

inline QString motionPath(const char *nodeType, const QString &target)
{
    return effectXml(nodeType, "motion-path", "ooo-motionpath-diagonal-down-right", target,
                     QStringLiteral("<anim:animateMotion smil:dur=\"0.3s\" smil:fill=\"hold\" smil:targetElement=\"%1\" "
                                    "svg:path=\"M 0 0 L 0.1 0.1\"/>"));
}

inline QString transparency(const char *nodeType, const QString &target)
{
    return effectXml(nodeType, "emphasis", "ooo-emphasis-transparency", target,
                     QStringLiteral("<anim:set smil:dur=\"0.3s\" smil:fill=\"hold\" smil:targetElement=\"%1\" "
                                    "smil:attributeName=\"opacity\" smil:to=\"0.5\"/>"));
}

// A click group (or, with `begin` "0s", the group that starts with the slide) of runs that
// follow one another; each run starts `step` seconds after the one before.
inline QString group(const char *begin, const QStringList &runs, double step = 0.4)
{
    QString xml = QStringLiteral("<anim:par smil:begin=\"%1\">\n").arg(QLatin1String(begin));
    for (int i = 0; i < runs.size(); ++i)
        xml += QStringLiteral("<anim:par smil:begin=\"%1s\">\n%2</anim:par>\n").arg(i * step).arg(runs.at(i));
    return xml + QStringLiteral("</anim:par>\n");
}

inline QString timing(const QString &groups)
{
    return QStringLiteral("<anim:par presentation:node-type=\"timing-root\"><anim:seq "
                          "presentation:node-type=\"main-sequence\">\n%1</anim:seq></anim:par>\n")
        .arg(groups);
}

inline QString rect(const QString &id, const char *style, double x, double y, double w, double h)
{
    return QStringLiteral("<draw:rect draw:name=\"%1\" draw:style-name=\"%2\" xml:id=\"%1\" draw:id=\"%1\" "
                          "svg:x=\"%3cm\" svg:y=\"%4cm\" svg:width=\"%5cm\" svg:height=\"%6cm\"/>\n")
        .arg(id, QLatin1String(style))
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h);
}

} // namespace detail

// Builds as decks from the field have them, one kind per slide, no transitions:
// 1 "Triggers": A fades in with the slide, B follows it by itself, C appears on a click and
//   is then made half transparent on another, D (shown from the start) leaves on a click;
// 2 "Paragraphs": a text frame whose three paragraphs appear one per click;
// 3 "Crowd": `crowd` small boxes that appear one after another by themselves from the start;
// 4 "Master": a plain slide whose master carries an animated shape of its own.
// The first three pages have a master without animations.
inline QByteArray animatedDeck(int crowd = 22)
{
    using namespace detail;
    QString triggers = rect(QStringLiteral("A"), "gr1", 1, 1, 5, 4) + rect(QStringLiteral("B"), "gr2", 7, 1, 5, 4)
                       + rect(QStringLiteral("C"), "gr3", 13, 1, 5, 4) + rect(QStringLiteral("D"), "gr2", 7, 10, 8, 6);
    triggers += timing(group("0s", {fadeIn("with-previous", QStringLiteral("A")),
                                    appear("after-previous", QStringLiteral("B"))})
                       + group("next", {appear("on-click", QStringLiteral("C"))})
                       + group("next", {transparency("on-click", QStringLiteral("C"))})
                       + group("next", {disappear("on-click", QStringLiteral("D"))}));
    QString paragraphs = QStringLiteral(
        "<draw:frame draw:name=\"T\" draw:style-name=\"gr4\" svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
        "svg:height=\"12cm\"><draw:text-box><text:p xml:id=\"p1\" text:style-name=\"P1\">First point</text:p>"
        "<text:p xml:id=\"p2\" text:style-name=\"P1\">Second point</text:p><text:p xml:id=\"p3\" "
        "text:style-name=\"P1\">Third point</text:p></draw:text-box></draw:frame>\n");
    paragraphs += timing(group("next", {appear("on-click", QStringLiteral("p1"))})
                         + group("next", {appear("on-click", QStringLiteral("p2"))})
                         + group("next", {appear("on-click", QStringLiteral("p3"))}));
    QString boxes;
    QStringList runs;
    for (int i = 0; i < crowd; ++i) {
        const QString id = QStringLiteral("N%1").arg(i + 1);
        boxes += rect(id, i % 2 ? "gr1" : "gr3", 1 + (i % 8) * 3, 1 + (i / 8) * 4, 2.5, 3);
        runs << appear(i == 0 ? "with-previous" : "after-previous", id);
    }
    const QString crowded = boxes + timing(group("0s", runs, 0.05));
    const QString master = rect(QStringLiteral("M"), "gr3", 20, 14, 4, 4)
                           + timing(group("next", {appear("on-click", QStringLiteral("M"))}));

    return (QLatin1String(kDocumentStart) + QStringLiteral(R"()") + QLatin1String(kBoxStyles) + QStringLiteral(R"(  <style:style style:name="gr4" style:family="graphic">
   <style:graphic-properties draw:fill="none" draw:stroke="none"/>
  </style:style>
  <style:style style:name="P1" style:family="paragraph">
   <style:text-properties fo:font-size="40pt" fo:color="#000000"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
  <style:master-page style:name="Animated" style:page-layout-name="PM1">
%5  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="Triggers" draw:master-page-name="Default">
%1   </draw:page>
   <draw:page draw:name="Paragraphs" draw:master-page-name="Default">
%2   </draw:page>
   <draw:page draw:name="Crowd" draw:master-page-name="Default">
%3   </draw:page>
   <draw:page draw:name="Master" draw:master-page-name="Animated">
%4   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
)"))
        .arg(triggers, paragraphs, crowded, rect(QStringLiteral("E"), "gr1", 2, 2, 4, 4), master)
        .toUtf8();
}

// Builds that the capture used to merge or lose, one kind per slide, no transitions:
// 1 "Together": E appears on a click, F and G with it, H right after them;
// 2 "Delayed": J appears on a click and K flies in by itself 2 s after it;
// 3 "Path and exit": L moves along a path as the slide starts and leaves with that,
//   then M appears on a click;
// 4 "Chained": N appears on a click and turns half transparent a tenth of a second later,
//   in the same step (nothing plays in between).
inline QByteArray mergedBuildsDeck()
{
    using namespace detail;
    const QString together = rect(QStringLiteral("E"), "gr1", 1, 1, 5, 4) + rect(QStringLiteral("F"), "gr2", 7, 1, 5, 4)
                             + rect(QStringLiteral("G"), "gr3", 13, 1, 5, 4) + rect(QStringLiteral("H"), "gr1", 7, 10, 8, 6)
                             + timing(group("next", {appear("on-click", QStringLiteral("E"))
                                                         + appear("with-previous", QStringLiteral("F"))
                                                         + appear("with-previous", QStringLiteral("G")),
                                                     appear("after-previous", QStringLiteral("H"))}));
    const QString delayed = rect(QStringLiteral("J"), "gr1", 2, 2, 6, 5) + rect(QStringLiteral("K"), "gr2", 12, 8, 6, 5)
                            + timing(group("next", {appear("on-click", QStringLiteral("J")),
                                                    flyIn("after-previous", QStringLiteral("K"), 2)}));
    const QString pathAndExit = rect(QStringLiteral("L"), "gr3", 2, 2, 6, 5) + rect(QStringLiteral("M"), "gr1", 12, 8, 6, 5)
                                + timing(group("0s", {motionPath("with-previous", QStringLiteral("L"))
                                                      + disappear("with-previous", QStringLiteral("L"))})
                                         + group("next", {appear("on-click", QStringLiteral("M"))}));
    const QString chained = rect(QStringLiteral("N"), "gr2", 6, 4, 12, 10)
                            + timing(group("next", {appear("on-click", QStringLiteral("N")),
                                                    transparency("after-previous", QStringLiteral("N"))},
                                           0.1));
    return (QLatin1String(kDocumentStart) + QLatin1String(kBoxStyles) + QStringLiteral(R"( </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="Together" draw:master-page-name="Default">
%1   </draw:page>
   <draw:page draw:name="Delayed" draw:master-page-name="Default">
%2   </draw:page>
   <draw:page draw:name="PathAndExit" draw:master-page-name="Default">
%3   </draw:page>
   <draw:page draw:name="Chained" draw:master-page-name="Default">
%4   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
)"))
        .arg(together, delayed, pathAndExit, chained)
        .toUtf8();
}

// An empty compound file (the storage of an embedded object of another program) whose root
// carries `classId`: a header, one sector of the allocation table and one of the directory.
inline QByteArray oleStorage(const QUuid &classId)
{
    QByteArray file(3 * 512, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, file.data() + at); };
    const quint32 freeSector = 0xFFFFFFFF, endOfChain = 0xFFFFFFFE, tableSector = 0xFFFFFFFD;
    file.replace(0, 8, QByteArray::fromHex("d0cf11e0a1b11ae1"));
    put16(24, 0x3E);           // minor version
    put16(26, 3);              // major version: 512-byte sectors
    put16(28, 0xFFFE);         // byte order
    put16(30, 9);              // sector size 2^9
    put16(32, 6);              // mini sector size 2^6
    put32(44, 1);              // sectors of the allocation table
    put32(48, 1);              // first directory sector
    put32(56, 4096);           // mini stream cut-off
    put32(60, endOfChain);     // no mini allocation table
    put32(68, endOfChain);     // no further allocation-table list
    put32(76, 0);              // the allocation table is sector 0
    for (int i = 1; i < 109; ++i)
        put32(76 + 4 * i, freeSector);
    const int table = 512;
    put32(table, tableSector);
    put32(table + 4, endOfChain);
    for (int i = 2; i < 128; ++i)
        put32(table + 4 * i, freeSector);
    const int directory = 1024;
    const QString rootName = QStringLiteral("Root Entry");
    for (int i = 0; i < rootName.size(); ++i)
        put16(directory + 2 * i, rootName.at(i).unicode());
    for (int entry = 0; entry < 4; ++entry) {
        const int at = directory + 128 * entry;
        put32(at + 68, freeSector);   // left sibling
        put32(at + 72, freeSector);   // right sibling
        put32(at + 76, freeSector);   // child
    }
    put16(directory + 64, quint16(2 * (rootName.size() + 1)));
    file[directory + 66] = 5;   // root storage
    file[directory + 67] = 1;   // black
    put32(directory + 80, classId.data1);
    put16(directory + 84, classId.data2);
    put16(directory + 86, classId.data3);
    for (int i = 0; i < 8; ++i)
        file[directory + 88 + i] = char(classId.data4[i]);
    put32(directory + 116, endOfChain);   // no mini stream
    return file;
}

// One slide with two animated embedded objects of other programs: a picture of the system's
// paint program ("Paint") and an object of an unknown kind ("Other").
inline QByteArray embeddedObjectDeck()
{
    const auto object = [](const char *name, const char *classId, double x) {
        return QStringLiteral("<draw:frame draw:name=\"%1\" xml:id=\"%1\" draw:id=\"%1\" svg:x=\"%3cm\" svg:y=\"4cm\" "
                              "svg:width=\"8cm\" svg:height=\"6cm\"><draw:object-ole draw:class-id=\"%2\">"
                              "<office:binary-data>%4</office:binary-data></draw:object-ole></draw:frame>\n")
            .arg(QLatin1String(name), QLatin1String(classId))
            .arg(x)
            .arg(QString::fromLatin1(oleStorage(QUuid(QLatin1String(classId))).toBase64()));
    };
    using namespace detail;
    const QString shapes = object("Paint", "D3E34B21-9D75-101A-8C3D-00AA001A1652", 2)
                           + object("Other", "0003000C-0000-0000-C000-000000000046", 14)
                           + timing(group("next", {appear("on-click", QStringLiteral("Paint"))})
                                    + group("next", {appear("on-click", QStringLiteral("Other"))}));
    return (QLatin1String(kDocumentStart) + QStringLiteral(R"( </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
   <draw:page draw:name="Objects" draw:master-page-name="Default">
%1   </draw:page>
  </office:presentation>
 </office:body>
</office:document>
)"))
        .arg(shapes)
        .toUtf8();
}

// Replaces slide 1 of `pptx` (as the office writes it) by one with a red box and a diagram
// of the kind whose drawing older programs did not store beside it: loading it makes the
// office warn that it "Could not load all SmartArt objects". Needs the zip program;
// `error` says what failed.
inline bool addDiagramWithoutDrawing(const QString &pptx, QString *error)
{
    QTemporaryDir parts;
    const auto write = [&](const QString &name, const QByteArray &text) {
        const QString path = parts.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    const QByteArray declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const QByteArray diagram = R"(xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" )"
                               R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";
    const QByteArray relation = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const bool written =
        write(QStringLiteral("ppt/slides/slide1.xml"), declaration + R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id="2" name="Red"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x="720000" y="720000"/><a:ext cx="2880000" cy="2160000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="C00000"/></a:solidFill></p:spPr></p:sp><p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="3" name="Diagram"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x="4000000" y="4000000"/><a:ext cx="3000000" cy="2000000"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram"><dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" r:dm="rId2" r:lo="rId3" r:qs="rId4" r:cs="rId5"/></a:graphicData></a:graphic></p:graphicFrame></p:spTree></p:cSld></p:sld>)")
        && write(QStringLiteral("ppt/slides/_rels/slide1.xml.rels"),
                 declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                     + R"(<Relationship Id="rId1" Type=")" + relation + R"(slideLayout" Target="../slideLayouts/slideLayout1.xml"/>)"
                     + R"(<Relationship Id="rId2" Type=")" + relation + R"(diagramData" Target="../diagrams/data1.xml"/>)"
                     + R"(<Relationship Id="rId3" Type=")" + relation + R"(diagramLayout" Target="../diagrams/layout1.xml"/>)"
                     + R"(<Relationship Id="rId4" Type=")" + relation + R"(diagramQuickStyle" Target="../diagrams/quickStyle1.xml"/>)"
                     + R"(<Relationship Id="rId5" Type=")" + relation + R"(diagramColors" Target="../diagrams/colors1.xml"/>)"
                     + "</Relationships>")
        && write(QStringLiteral("ppt/diagrams/data1.xml"),
                 declaration + "<dgm:dataModel " + diagram
                     + R"(><dgm:ptLst><dgm:pt modelId="{00000000-0000-0000-0000-000000000001}" type="doc"><dgm:prSet/><dgm:spPr/>)"
                       R"(<dgm:t><a:bodyPr/><a:p><a:endParaRPr/></a:p></dgm:t></dgm:pt></dgm:ptLst><dgm:cxnLst/><dgm:bg/><dgm:whole/></dgm:dataModel>)")
        && write(QStringLiteral("ppt/diagrams/layout1.xml"),
                 declaration + "<dgm:layoutDef " + diagram + R"(><dgm:layoutNode name="diagram"/></dgm:layoutDef>)")
        && write(QStringLiteral("ppt/diagrams/quickStyle1.xml"), declaration + "<dgm:styleDef " + diagram + "/>")
        && write(QStringLiteral("ppt/diagrams/colors1.xml"), declaration + "<dgm:colorsDef " + diagram + "/>");
    if (!written) {
        *error = QStringLiteral("the parts of the diagram cannot be written");
        return false;
    }
    QProcess zip;
    zip.setWorkingDirectory(parts.path());
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QFileInfo(pptx).absoluteFilePath(),
                                      QStringLiteral("ppt")});
    if (!zip.waitForFinished(60000) || zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0) {
        *error = QStringLiteral("zip failed: %1 %2").arg(zip.errorString(), QString::fromLocal8Bit(zip.readAll()));
        return false;
    }
    return true;
}

// Converts `source` with a throw-away office into `format` ("pptx", "ppt", "odp") inside
// `outDir`; returns the new file, or an empty string with `error` set. The office reports
// success even when it could not read the source, so the output itself is checked.
inline QString convert(const QString &source, const QString &format, const QString &outDir, QString *error)
{
    QTemporaryDir profile;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(QStringLiteral("/usr/lib/libreoffice/program/soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                  QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                  QStringLiteral("--outdir"), outDir, source});
    if (!office.waitForFinished(120000)) {
        office.kill();
        office.waitForFinished();
        *error = QStringLiteral("conversion to %1 timed out").arg(format);
        return {};
    }
    const QString out = QDir(outDir).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + format);
    if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0) {
        *error = QStringLiteral("no %1 written: %2").arg(format, QString::fromLocal8Bit(office.readAll()));
        return {};
    }
    return out;
}

} // namespace lodeck
