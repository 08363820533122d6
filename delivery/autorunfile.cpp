#include "autorunfile.h"

#include "durablefiles.h"
#include "linksafefs.h"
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

AutorunFile::Contents AutorunFile::parse(const QByteArray &raw)
{
    Contents contents;
    // A list edited on another system may end its lines with CR LF; read it as if written
    // with line feeds, so that a later save keeps its entries and its REPEAT. In CP932
    // neither byte is ever part of a double-byte character.
    QByteArray bytes = raw;
    bytes.replace("\r\n", "\n");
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

BoundedFile::Result AutorunFile::read(const QString &root, Contents *contents)
{
    QByteArray bytes;
    // The drive is not the user's own folder: a link there is not read through.
    const BoundedFile::Result result =
        BoundedFile::read(pathOn(root), BoundedFile::kAutorunLimit, &bytes, BoundedFile::Links::Refuse);
    if (result.ok())
        *contents = parse(bytes);
    return result;
}

bool AutorunFile::write(const QString &root, const QStringList &entries, bool repeat, int *error)
{
    // Replacing a link would write wherever it points, off the drive.
    const int refused = LinkSafeFs::CheckOwnFile(root, pathOn(root));
    if (refused != 0) {
        if (error)
            *error = refused;
        return false;
    }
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
    const BoundedFile::Result read = AutorunFile::read(root, &contents);
    if (read.status == BoundedFile::Status::Missing)
        return true;
    if (!read.ok()) {
        // A list that is a link or no plain file is not the drive's own: it is left as it is,
        // and the caller says why its lines could not be taken out.
        if (error)
            *error = read.status == BoundedFile::Status::IsLink ? ELOOP : (read.error != 0 ? read.error : EINVAL);
        return false;
    }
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
