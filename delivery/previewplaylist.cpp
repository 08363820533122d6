#include "previewplaylist.h"

#include "animationcodes.h"
#include "animationscenario.h"
#include "appservices.h"
#include "cellrecord.h"
#include "messageids.h"
#include "palette.h"
#include "scenarioheader.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFileInfo>

namespace {


const QLatin1String kAuto("AUTO");

// A decimal number as C's atoi reads it: leading blanks and a sign, digits up to the first
// other character, 0 when there are none.
int leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i)
        value = std::min<qint64>(value * 10 + (text.at(i).unicode() - '0'), INT_MAX);
    return int(negative ? -value : value);
}

// `name` inside `folder`. A name that is not a plain file name is never joined: the step then
// names the folder itself, which shows nothing.
QString pathInFolder(const QString &folder, const QString &name)
{
    if (!CScenarioUtil::IsPlainName(name))
        return folder + u'/';
    return CScenarioUtil::FindInFolder(folder, name);
}

PreviewCell makeStep(const QString &path, const QString &mode, const QString &time,
                     const QString &code)
{
    PreviewCell step;
    step.path = path;
    step.automatic = mode == kAuto ? 1 : 0;
    step.seconds = quint16(leadingNumber(time));
    step.effect = quint8(AnimationIndex(code));
    return step;
}

bool appendAnimation(const QString &dataFolder, const CCellRecord &cell,
                     QList<PreviewCell> *steps)
{
    const QString name = CScenarioUtil::AsciiUpper(CScenarioUtil::GetField(cell.m_strFile, u'=', 1));
    CAnimationScenario animation;
    if (!animation.SetBase(dataFolder, name)) {
        AppServices::WarningBoxId(MessageId::kCannotOpenRvx);
        return false;
    }
    QStringList lines;
    if (CAnimationScenario::ReadPlayLines(animation.GetRvxPath(), &lines) < 0)
        return false;

    const QString pictures = CScenarioUtil::FindInFolder(dataFolder, name);
    // The slide is a step even when the data block is missing: it then shows nothing.
    const QString slide = lines.value(0);
    steps->append(makeStep(pathInFolder(pictures, CScenarioUtil::GetField(slide, u',', 0)),
                           CScenarioUtil::GetField(slide, u',', 1),
                           CScenarioUtil::GetField(slide, u',', 2),
                           CScenarioUtil::GetField(slide, u',', 3)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        auto field = [&](int n) { return CScenarioUtil::GetField(line, u',', n); };
        PreviewCell step = makeStep(pathInFolder(pictures, field(0)), field(1), field(2), field(3));
        step.x = quint16(leadingNumber(field(4)));
        step.y = quint16(leadingNumber(field(5)));
        // A shape that really sits at 0,0 must stay an overlay.
        if (step.x == 0 && step.y == 0)
            step.x = 1;
        steps->append(step);
    }
    return true;
}

} // namespace

bool PreviewCell::IsMovie() const
{
    return path.endsWith(QLatin1String("MPG"), Qt::CaseInsensitive);
}

bool BuildPreviewPlayList(const CScenarioHeader &header, const QList<CCellRecord> &cells,
                          PreviewPlayList *list)
{
    QList<PreviewCell> steps;
    for (const CCellRecord &cell : cells) {
        if (cell.m_strShown != QLatin1String("1"))
            continue;
        if (cell.m_strFile.startsWith(u'*')) {
            if (!appendAnimation(header.m_strDataFolder, cell, &steps))
                return false;
            continue;
        }
        steps.append(makeStep(pathInFolder(header.m_strDataFolder, cell.m_strFile),
                              cell.m_strMode, cell.m_strTime, cell.m_strCode));
    }

    list->cells = steps;
    const QString music = header.GetMusicPath();
    list->music = QFileInfo(music).isFile() ? music : QString();
    // The lookup clamps as well, so that even a wrong bound here never reads past the palette.
    const QRgb colour = header.m_nBgColor >= 0 && header.m_nBgColor < kBgColorCount
                            ? BgDrawColor(header.m_nBgColor)
                            : qRgb(0, 0, 0);
    list->red = qRed(colour);
    list->green = qGreen(colour);
    list->blue = qBlue(colour);
    list->aspect = header.m_nAspect;
    return true;
}
