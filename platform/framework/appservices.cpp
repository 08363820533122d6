/*
 * Shows message boxes, counts reported errors and finds folders for the rest of the program. The
 * box helpers end in Ask, which adds caption and owner and hands one request to the message box
 * service. The error and data-loss counters live in the single instance and decide whether a box
 * appears again, so a count left above zero keeps later boxes away. The temporary folder comes
 * from a fixed name per user if its owner and mode pass, otherwise from a folder made once per
 * process.
 */
#include "appservices.h"

#include "linksafefs.h"
#include "messageboxservice.h"
#include "messageids.h"
#include "stringtable.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns null by itself when the window is destroyed, so a late box gets no owner instead of a
// dangling pointer.
QPointer<QWidget> g_mainWindow;

QString caption()
{
    const QString text = StringTable::text(MessageId::kCaption);
    return text.isEmpty() ? QStringLiteral("Quovia Show Weaver2") : text;
}

// QChar's own letter and digit tests would also accept accented letters and digits of other
// scripts.
bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// A folder that only the user can enter: made with 0700, or an existing one that is a real
// folder, owned by the user and closed to others.
bool ensurePrivateFolder(const QByteArray &path)
{
    // EEXIST only says that something has this name, perhaps a file or a link; the tests below
    // decide whether it will do.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat looks at the name itself, so a link to a folder shows up as a link and fails S_ISDIR.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 077 picks the group and other bits: mode 0755 leaves 055 and is tightened to 0700, mode 0700
    // leaves 0 and stays untouched.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// A folder made for this process alone, under a name nobody could know in advance; the
// same one for every call, removed with its content when the process ends.
class FreshFolder
{
public:
    ~FreshFolder()
    {
        if (!m_path.isEmpty())
            LinkSafeFs::DeleteTree(m_path, 8);
    }
    QString path()
    {
        // The path stays empty after a failed mkdtemp, so the next call tries again.
        if (m_path.isEmpty()) {
            // mkdtemp writes the final name over the six X, so the pattern has to be a writable
            // buffer, and it is read back afterwards.
            QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(
                QStringLiteral("qvx2-%1-XXXXXX").arg(::getuid())));
            if (::mkdtemp(pattern.data()))
                m_path = QFile::decodeName(pattern);
        }
        return m_path;
    }

private:
    QString m_path;
};

QString freshPrivateFolder()
{
    static FreshFolder folder;
    const QString path = folder.path();
    // Without this test a failure would come back as "/", the root of the file system.
    return path.isEmpty() ? QString() : path + u'/';
}

} // namespace

AppServices &AppServices::instance()
{
    static AppServices services;
    return services;
}

void AppServices::setMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QWidget *AppServices::mainWindow()
{
    return g_mainWindow.data();
}

QMessageBox::StandardButton AppServices::Ask(const QString &text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::Icon icon,
                                             QMessageBox::StandardButton defaultButton, int stringId)
{
    MessageBoxService::Request request;
    request.stringId = stringId;
    request.caption = caption();
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.owner = mainWindow();
    return MessageBoxService::instance()->show(request);
}

QMessageBox::StandardButton AppServices::AskId(int id, QMessageBox::StandardButtons buttons,
                                               QMessageBox::Icon icon,
                                               QMessageBox::StandardButton defaultButton)
{
    return Ask(StringTable::text(id), buttons, icon, defaultButton, id);
}

void AppServices::WarningBox(const QString &text)
{
    Ask(text, QMessageBox::Ok, QMessageBox::Warning);
}

void AppServices::WarningBoxId(int id)
{
    AskId(id, QMessageBox::Ok, QMessageBox::Warning);
}

QMessageBox::StandardButton AppServices::RetryCancelBox(const QString &text)
{
    return Ask(text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Critical);
}

// Shows its box on every call, unlike ReportDataLossOnce; the count it raises also silences
// CheckImageResult.
int AppServices::ReportError(int id)
{
    WarningBoxId(id);
    return ++instance().m_nErrorCount;
}

// Three calls after a reset return 1, 2 and 3, and only the first shows the box.
int AppServices::ReportDataLossOnce(int id)
{
    if (instance().m_nDataLossCount == 0)
        WarningBoxId(id);
    return ++instance().m_nDataLossCount;
}

void AppServices::ResetDataLossCount()
{
    instance().m_nDataLossCount = 0;
}

int AppServices::CheckImageResult(int result, const QString &path)
{
    if (result == 1)
        return result;
    // With the count at 0, a result of 0 shows the box and makes it 1; a following -1 only makes
    // it 2. Errors counted by ReportError silence this box as well.
    if (instance().m_nErrorCount == 0) {
        if (path.isEmpty())
            AskId(MessageId::kImageFailed, QMessageBox::Ok, QMessageBox::NoIcon);
        else
            Ask(StringTable::text(MessageId::kImageFailed) + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::NoButton, MessageId::kImageFailed);
    }
    ++instance().m_nErrorCount;
    return result;
}

bool AppServices::DeleteFolderTree(const QString &path, int depth)
{
    return LinkSafeFs::DeleteTree(path, depth);
}

QString AppServices::GetTempFolder()
{
    QStringList bases;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty base would make QDir use the current directory.
    if (!runtime.isEmpty())
        bases << runtime;
    bases << QDir::tempPath();
    // The user id keeps users apart in a shared temporary folder: user 1000 gets "qvx2-1000".
    const QString leaf = QStringLiteral("qvx2-%1").arg(::getuid());
    for (const QString &base : bases) {
        const QString folder = QDir(base).filePath(leaf);
        if (ensurePrivateFolder(QFile::encodeName(folder)))
            return folder + u'/';
    }
    // Another user holds the usual names (made before us in the shared folder): a fresh
    // folder of our own for this run, removed when the program ends.
    return freshPrivateFolder();
}

QString AppServices::GetWorkingRoot()
{
    // Falls back to the home folder when the system names no documents folder. The result is only
    // a path; nothing is created here.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    QString title = StringTable::text(MessageId::kAppTitle);
    if (title.isEmpty())
        title = QStringLiteral("Quovia Show Weaver2");
    return QDir(documents).filePath(title);
}

QString AppServices::MakeScenarioName(const QString &text)
{
    QString name;
    for (const QChar c : text) {
        if (isAsciiAlnum(c))
            name += c;
    }
    // Cut after filtering, so dropped characters use up none of the eight places: "Show-01 final"
    // becomes "Show01fi", then "SHOW01FI". Text without ASCII letters or digits gives an empty
    // name.
    name.truncate(8);
    for (QChar &c : name) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return name;
}

int AppServices::CountNameChars(const QString &text)
{
    // FilterNameChars rewrites its argument, so it gets a copy. The count is not capped at eight
    // as MakeScenarioName's result is.
    QString copy = text;
    return FilterNameChars(copy);
}

// "a-b 7" becomes "AB7" and returns 3.
int FilterNameChars(QString &buffer)
{
    QString kept;
    for (const QChar c : buffer) {
        if (c.unicode() < 32 || c.unicode() > 127 || !isAsciiAlnum(c))
            continue;
        kept += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 'a' + 'A') : c;
    }
    buffer = kept;
    return int(kept.size());
}
