#include "appservices.h"
#include "foldertreectrl.h"
#include "messageids.h"
#include "qvx2app.h"
#include "stringtable.h"

#include <QApplication>
#ifdef QVX_HAVE_DBUS
#include <QDBusConnection>
#endif
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const auto joined = [](QThread *thread) {
        thread->wait();
        delete thread;
    };
#ifdef QVX_HAVE_DBUS
    // Showing the first window asks the session bus for the desktop's accessibility service;
    // where no bus runs, finding that out takes tens of milliseconds. The bus is looked up on
    // another thread now, while the main window is built, and the window finds the answer.
    const std::unique_ptr<QThread, void (*)(QThread *)> busLookup(QThread::create([] { QDBusConnection::sessionBus(); }),
                                                                  joined);
    busLookup->start();
#endif
    // The font database is filled, and the fonts for Japanese text are looked up, on another
    // thread while the main window is being built. A thread of its own: the font engines it
    // loads for itself go when it ends, at the latest before the application object.
    const std::unique_ptr<QThread, void (*)(QThread *)> fontLookup(
        QThread::create([] {
            QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("ファイルブラウザ KANA"));
        }),
        joined);
    fontLookup->start();
    CFolderTreeCtrl::PrefetchIcons();

    // The program speaks Japanese, so do the buttons and the file dialogs Qt brings along.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    // Texts of a resource file beside the program take the place of the built-in ones.
    const QString overrides = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QVX2Res.rcc"));
    const bool refused = QFileInfo::exists(overrides) && !StringTable::loadOverride(overrides);

    // A damaged file is left aside with a word, and the built-in texts serve.
    if (refused)
        AppServices::Ask(StringTable::text(MessageId::kBrokenResourceFile).replace(QLatin1String("%s"), overrides),
                         QMessageBox::Ok, QMessageBox::Warning);

    CQVX2App qvx;
    if (!qvx.InitInstance(app.arguments()))
        return 0;
    qvx.RunFirstCommand();
    const int result = app.exec();
    qvx.ExitInstance();
    return result;
}
