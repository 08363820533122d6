#include "scenariocompleteness.h"

#include "boundedfile.h"
#include "mediakind.h"
#include "scenariofile.h"
#include "scenarioutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A read position over the whole file, with the two moves the check is made of.
class Scanner
{
public:
    explicit Scanner(const QByteArray &bytes) : m_bytes(bytes) {}

    // Moves just past the n-th `ch` found from one byte after the position.
    bool skipPast(char ch, int n)
    {
        qsizetype at = m_pos;
        for (int i = 0; i < n; ++i) {
            at = m_bytes.indexOf(ch, at + 1);
            if (at < 0)
                return false;
        }
        m_pos = at + 1;
        return true;
    }

    // The bytes up to the next `ch`; the position moves past it.
    bool readField(char ch, QByteArray *field)
    {
        const qsizetype at = m_bytes.indexOf(ch, m_pos);
        if (at < 0)
            return false;
        *field = m_bytes.mid(m_pos, at - m_pos);
        m_pos = at + 1;
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

bool readWhole(const QString &path, QByteArray *bytes)
{
    return BoundedFile::read(path, BoundedFile::kScenarioLimit, bytes).ok();
}

// A name read from a file must be a plain name; it is looked up in its folder with the
// tolerance for letter case that every reader of scenario files has.
bool existsIn(const QString &folder, const QString &name)
{
    if (!CScenarioUtil::IsPlainName(name))
        return false;
    const QString path = CScenarioUtil::FindInFolder(folder, name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool existsIn(const QString &folder, const QByteArray &rawName)
{
    return existsIn(folder, CScenarioUtil::DecodeFileText(rawName));
}

} // namespace

bool ScenarioCompleteness::check(const QString &dataFolder)
{
    const QString data = QDir::cleanPath(dataFolder);
    const QFileInfo dataInfo(data);
    CScenarioHeader header;
    QList<CCellRecord> rows;
    if (CScenarioFile::Read(CScenarioUtil::FindInFolder(dataInfo.path(), dataInfo.fileName() + QLatin1String(".SIT")),
                            header, &rows)
        != CScenarioFile::Ok)
        return false;
    const QString base = CScenarioUtil::FindInFolder(dataInfo.path(), dataInfo.fileName());
    if (header.m_strMusic != QLatin1String("OFF") && !existsIn(base, header.m_strMusic))
        return false;

    for (const CCellRecord &cell : std::as_const(rows)) {
        switch (MediaKindOf(cell.m_strFile)) {
        case MediaKind::Animation: {
            const QString name = CScenarioUtil::GetField(cell.m_strFile, u'=', 1);
            if (!CScenarioUtil::IsPlainName(name) || !existsIn(base, name + QLatin1String(".JPS"))
                || !existsIn(base, name + QLatin1String(".RVX")))
                return false;
            if (!checkAnimation(CScenarioUtil::FindInFolder(base, name + QLatin1String(".RVX")),
                                CScenarioUtil::FindInFolder(base, name)))
                return false;
            break;
        }
        case MediaKind::Movie:
            if (!existsIn(base, cell.m_strFile))
                return false;
            break;
        default:
            if (!existsIn(base, cell.m_strFile) || !existsIn(base, cell.m_strThumb))
                return false;
            break;
        }
    }
    return true;
}

bool ScenarioCompleteness::checkAnimation(const QString &rvxPath, const QString &pictureFolder)
{
    QByteArray bytes;
    if (!readWhole(rvxPath, &bytes))
        return false;
    Scanner scan(bytes);
    if (!scan.skipPast('\n', 8))
        return false;
    QByteArray field;
    while (true) {
        if (!scan.readField(',', &field))
            return true;
        if (!existsIn(pictureFolder, field))
            return false;
        if (!scan.skipPast('\n', 1))
            return false;
    }
}
