#include "scenariocompleteness.h"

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// A name read from a file must be a plain name; it is looked up in its folder with the
// tolerance for letter case that every reader of scenario files has.
bool existsIn(const QString &folder, const QByteArray &rawName)
{
    const QString name = CScenarioUtil::DecodeFileText(rawName);
    if (!CScenarioUtil::IsPlainName(name))
        return false;
    const QString path = CScenarioUtil::FindInFolder(folder, name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

bool ScenarioCompleteness::check(const QString &dataFolder)
{
    const QString data = QDir::cleanPath(dataFolder);
    const QFileInfo dataInfo(data);
    QByteArray bytes;
    if (!readWhole(CScenarioUtil::FindInFolder(dataInfo.path(), dataInfo.fileName() + QLatin1String(".SIT")), &bytes))
        return false;
    const QString base = CScenarioUtil::FindInFolder(dataInfo.path(), dataInfo.fileName());
    Scanner scan(bytes);

    QByteArray field;
    if (!scan.skipPast('\n', 5) || !scan.readField('\n', &field))
        return false;
    if (field.endsWith('\r'))
        field.chop(1);
    if (field.mid(9, 3) != "OFF" && !existsIn(base, field.mid(9)))
        return false;

    if (!scan.skipPast('\n', 2))
        return false;
    while (true) {
        if (!scan.readField(',', &field))
            return true; // no further row: the end line closes the list
        if (field.startsWith('*')) {
            QByteArray rest;
            if (!scan.readField('\n', &rest))
                return false;
            const QByteArray name = field.mid(11, 8);
            if (!existsIn(base, name + ".JPS"))
                return false;
            const QString rvx = CScenarioUtil::DecodeFileText(name + ".RVX");
            const QString sub = CScenarioUtil::DecodeFileText(name);
            if (!CScenarioUtil::IsPlainName(sub) || !existsIn(base, name + ".RVX"))
                return false;
            if (!checkAnimation(CScenarioUtil::FindInFolder(base, rvx), CScenarioUtil::FindInFolder(base, sub)))
                return false;
            continue;
        }
        if (!existsIn(base, field))
            return false;
        if (!field.endsWith("MPG")) {
            QByteArray thumb;
            if (!scan.readField(',', &thumb) || !existsIn(base, thumb))
                return false;
        }
        if (!scan.skipPast('\n', 1))
            return false;
    }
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
