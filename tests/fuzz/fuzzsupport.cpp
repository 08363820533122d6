/*
 * Gives fuzz targets a windowless application, silent message boxes and a temporary folder for
 * their input. prepare() has to run before writeInput(), which builds its paths in that folder.
 * The setup is made once and shared by all inputs of the process.
 */
#include "fuzzsupport.h"

#include "messageboxservice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace fuzzsupport {

namespace {

// The readers report broken input with a box; a run of millions of inputs must neither
// show nor collect them.
class SilentMessageBoxes : public MessageBoxService
{
public:
    QMessageBox::StandardButton show(const Request &request) override
    {
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                              : QMessageBox::Ok;
    }
};

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Fatal messages, including the qFatal() calls below, must still end the process so that they
    // count as findings.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

// Also marks that prepare() has run.
QTemporaryDir *folder = nullptr;

} // namespace

void prepare()
{
    if (folder)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to these, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static SilentMessageBoxes boxes;
    MessageBoxService::setInstance(&boxes);
    qInstallMessageHandler(quiet);
    folder = new QTemporaryDir;
    if (!folder->isValid())
        qFatal("no private folder for the inputs");
}

QString writeInput(const QString &relative, const uint8_t *data, size_t size)
{
    const QString path = QDir(folder->path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        qFatal("cannot write the input");
    return path;
}

} // namespace fuzzsupport
