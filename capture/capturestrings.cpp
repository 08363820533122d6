/*
 * Looks up a capture text by object model and id, in tables parsed from embedded resources.
 */
#include "capturestrings.h"

#include "stringtable.h"

#include <QFile>
#include <QHash>

// Stays outside the namespaces, because Q_INIT_RESOURCE cannot be used inside one.
static void initCaptureResources()
{
    // The tables live in a static library: naming the initialiser keeps them linked.
    Q_INIT_RESOURCE(capturestrings);
}

namespace {

const QHash<int, QString> &table(ObjectModel model)
{
    // Both tables are filled at the first lookup, whichever model asks, and then kept. A file that
    // does not open leaves its table empty.
    static const QHash<int, QString> tables[2] = {
        [] {
            initCaptureResources();
            QFile f(QStringLiteral(":/capture/strings/slidecapxp.tsv"));
            return f.open(QIODevice::ReadOnly) ? StringTable::parse(f.readAll())
                                               : QHash<int, QString>();
        }(),
        [] {
            initCaptureResources();
            QFile f(QStringLiteral(":/capture/strings/slidecap2k.tsv"));
            return f.open(QIODevice::ReadOnly) ? StringTable::parse(f.readAll())
                                               : QHash<int, QString>();
        }(),
    };
    return tables[model == ObjectModel::Newer ? 0 : 1];
}

} // namespace

QString CCaptureStrings::text(ObjectModel model, int id)
{
    // An unknown id yields an empty string.
    return table(model).value(id);
}
