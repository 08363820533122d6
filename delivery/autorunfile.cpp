#include "autorunfile.h"

#include "durablefiles.h"
#include "scenarioutil.h"

#include <QFile>
#include <QSet>

#include <cerrno>

namespace {

// Lines longer than this were never read by the projector's tools either.
constexpr qsizetype kMaxLineBytes = 519;

} // namespace

QByteArray AutorunFile::format(const QStringList &entries, bool repeat)
{
    QByteArray bytes("[Autorun]\n");
    for (const QString &entry : entries) {
        bytes += CScenarioUtil::EncodeFileText(entry);
        bytes += '\n';
    }
    if (repeat)
        bytes += "REPEAT\n";
    return bytes;
}

QString AutorunFile::entryFromLine(const QString &line)
{
    if (line.size() < 3 || CScenarioUtil::AsciiUpper(line.right(3)) != QLatin1String("SIT"))
        return QString();
    const qsizetype slash = line.lastIndexOf(u'/');
    if (slash < 0)
        return CScenarioUtil::AsciiUpper(line);
    return line.left(slash + 1) + CScenarioUtil::AsciiUpper(line.mid(slash + 1));
}

AutorunFile::Contents AutorunFile::parse(const QByteArray &bytes)
{
    Contents contents;
    // In CP932 a line feed byte is never part of a double-byte character.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxLineBytes)
            continue;
        const QString entry = entryFromLine(CScenarioUtil::DecodeFileText(lines[i]));
        if (!entry.isEmpty())
            contents.entries.append(entry);
    }
    // The flag is the six bytes before the last one: "REPEAT" and its line feed.
    contents.repeat = bytes.size() >= 7 && bytes.mid(bytes.size() - 7, 6) == "REPEAT";
    return contents;
}

QString AutorunFile::pathOn(const QString &root)
{
    return CScenarioUtil::FindInFolder(root, QString::fromLatin1(kFileName));
}

bool AutorunFile::read(const QString &root, Contents *contents)
{
    QFile file(pathOn(root));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *contents = parse(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool AutorunFile::write(const QString &root, const QStringList &entries, bool repeat, int *error)
{
    errno = 0;
    if (!CScenarioUtil::SaveFileAtomically(pathOn(root), format(entries, repeat))) {
        if (error)
            *error = errno != 0 ? errno : EIO;
        return false;
    }
    const DurableFiles::Result synced = DurableFiles::syncFolder(root);
    if (!synced.ok && error)
        *error = synced.error;
    return synced.ok;
}

bool AutorunFile::removeEntries(const QString &root, const QStringList &scenarios, int *error)
{
    Contents contents;
    if (!read(root, &contents))
        return true;
    QSet<QString> gone;
    for (const QString &scenario : scenarios)
        gone.insert(CScenarioUtil::AsciiUpper(scenario));
    QStringList kept;
    for (const QString &entry : contents.entries) {
        if (!gone.contains(CScenarioUtil::AsciiUpper(entry)))
            kept.append(entry);
    }
    if (kept.size() == contents.entries.size())
        return true;
    return write(root, kept, contents.repeat, error);
}
