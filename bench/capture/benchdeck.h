#pragma once

// A generated deck of the size users bring: 50 slides of about ten shapes each, every fifth
// slide with three builds (one on each click) and every seventh with a transition, written
// as flat XML and converted by the office into the format asked for.

#include "lodeckfixture.h"

namespace benchdeck {

inline QByteArray fiftySlideDeck()
{
    using namespace lodeck::detail;
    QString pages;
    for (int s = 0; s < 50; ++s) {
        QString shapes;
        QStringList builds;
        for (int i = 0; i < 10; ++i) {
            const QString id = QStringLiteral("S%1N%2").arg(s + 1).arg(i + 1);
            const char *style = i % 3 == 0 ? "gr1" : i % 3 == 1 ? "gr2" : "gr3";
            shapes += rect(id, style, 1 + (i % 5) * 4.8, 2 + (i / 5) * 8, 4, 6);
            if (s % 5 == 0 && i >= 7)
                builds << group("next", {i == 8 ? fadeIn("on-click", id) : appear("on-click", id)});
        }
        if (!builds.isEmpty())
            shapes += timing(builds.join(QString()));
        pages += QStringLiteral("   <draw:page draw:name=\"Page %1\" draw:style-name=\"%2\" "
                                "draw:master-page-name=\"Default\">\n%3   </draw:page>\n")
                     .arg(s + 1)
                     .arg(QLatin1String(s % 7 == 3 ? "dp2" : "dp1"))
                     .arg(shapes);
    }
    return (QLatin1String(lodeck::kDocumentStart) + QStringLiteral(R"(  <style:style style:name="dp1" style:family="drawing-page">
   <style:drawing-page-properties presentation:transition-type="manual"/>
  </style:style>
  <style:style style:name="dp2" style:family="drawing-page">
   <style:drawing-page-properties presentation:transition-type="manual" smil:type="fade" smil:subtype="crossfade"/>
  </style:style>
)") + QLatin1String(lodeck::kBoxStyles) + QStringLiteral(R"( </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
%1  </office:presentation>
 </office:body>
</office:document>
)"))
        .arg(pages)
        .toUtf8();
}

// Writes the deck into `folder` and has the office convert it to `format`; the new file, or
// an empty string with `error` set.
inline QString write(const QString &folder, const QString &format, QString *error)
{
    const QString fodp = QDir(folder).filePath(QStringLiteral("generated50.fodp"));
    QFile file(fodp);
    if (!file.open(QIODevice::WriteOnly) || file.write(fiftySlideDeck()) < 0) {
        *error = QStringLiteral("cannot write %1").arg(fodp);
        return {};
    }
    file.close();
    return lodeck::convert(fodp, format, folder, error);
}

} // namespace benchdeck
