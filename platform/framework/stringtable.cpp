/*
 * Maps numeric ids to texts read from tab-separated files. The first use of table loads the
 * built-in texts, so text and contains need no start-up call. loadOverride lays one checked
 * resource file on top; both sources pass through loadDirectory, where a later entry replaces an
 * earlier one with the same id. The map is static and shared by all callers.
 */
#include "stringtable.h"

#include "boundedfile.h"
#include "resourcefilecheck.h"

#include <QDir>
#include <QFile>
#include <QResource>

QHash<int, QString> StringTable::parse(const QByteArray &utf8)
{
    QHash<int, QString> result;
    const QString all = QString::fromUtf8(utf8);
    for (const QString &rawLine : all.split(u'\n')) {
        QString line = rawLine;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;
        bool ok = false;
        const int id = line.left(tab).trimmed().toInt(&ok);
        if (!ok)
            continue;
        QString text;
        const QString raw = line.mid(tab + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // Backslash n and backslash t become line feed and tab; before another character the
            // backslash is dropped, so a doubled one gives one. A lone backslash ending the line
            // stays.
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                const QChar next = raw[++i];
                if (next == u'n')
                    text += u'\n';
                else if (next == u't')
                    text += u'\t';
                else
                    text += next;
            } else {
                text += raw[i];
            }
        }
        result.insert(id, text);
    }
    return result;
}

void StringTable::loadDirectory(const QString &dir)
{
    const QDir d(dir);
    // Files are read in name order, which decides whose text wins when two hold the same id.
    for (const QString &name : d.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QHash<int, QString> part = parse(f.readAll());
        for (auto it = part.cbegin(); it != part.cend(); ++it)
            table().insert(it.key(), it.value());
    }
}

static void initBuiltInResources()
{
    // The resource lives in a static library: naming its initialiser keeps it linked.
    Q_INIT_RESOURCE(qvxresources);
}

QHash<int, QString> &StringTable::table()
{
    static QHash<int, QString> strings;
    static bool loaded = false;
    if (!loaded) {
        // Set before loading, because loadDirectory calls table again and that nested call must
        // return the map instead of starting another load.
        loaded = true;
        initBuiltInResources();
        loadDirectory(QStringLiteral(":/strings"));
    }
    return strings;
}

QString StringTable::text(int id)
{
    // An unknown id gives an empty string; contains tells it from an id whose text is empty.
    return table().value(id);
}

bool StringTable::contains(int id)
{
    return table().contains(id);
}

bool StringTable::loadOverride(const QString &rccPath)
{
    // Qt's resource reader trusts the file: it is checked first, and the bytes that were
    // checked are the ones registered, so the file cannot change in between.
    static QByteArray registered;
    QByteArray bytes;
    if (!registered.isEmpty() || !BoundedFile::read(rccPath, BoundedFile::kResourceLimit, &bytes).ok()
        || !ResourceFileCheck::IsWellFormed(bytes))
        return false;
    // Qt reads the resource straight from these bytes without copying them, so they must stay
    // unchanged while registered. Being non-empty, they also make a second override return false.
    registered = bytes;
    if (!QResource::registerResource(reinterpret_cast<const uchar *>(registered.constData()),
                                     QStringLiteral("/override"))) {
        // Emptied so that a later call can try again.
        registered.clear();
        return false;
    }
    table(); // built-in texts first, so that the override wins
    loadDirectory(QStringLiteral(":/override/strings"));
    return true;
}
