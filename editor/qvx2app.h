#pragma once

#include "commandtable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CChildFrame;
class CMainFrame;
class CQVX2Doc;
class QPrinter;
class SingleInstance;

// The application: starts the program as the one running copy, makes the main window and
// the working root folder, issues the first command, and carries the about box, the
// printer set-up and the document look-ups shared by the windows.
class CQVX2App : public QObject, public CommandTarget
{
    Q_OBJECT
public:
    struct Options
    {
        QString profilePath = QStringLiteral("QVX2.INI"); // read from the start-up folder
        QString instanceFolder;                           // empty: the user's private folder
        int firstCommandDelayMs = 2000;
    };

    CQVX2App();
    explicit CQVX2App(const Options &options);
    ~CQVX2App() override;

    // The one application object, or null before it exists.
    static CQVX2App *instance();

    // Start-up up to the shown main window. False: this copy ends at once (another copy
    // runs and was brought forward, or the main window could not be made).
    bool InitInstance(const QStringList &arguments);
    // The first command: after a pause a new scenario, or the file named on the command line.
    void RunFirstCommand();
    int ExitInstance();

    CMainFrame *mainFrame() const { return m_mainFrame; }
    QPrinter *printer();

    // The open scenario whose scenario folder is `folder` (the same folder on disk), or null.
    CQVX2Doc *FindOpenDocument(const QString &folder) const;
    CChildFrame *FindOpenFrame(const QString &folder) const;
    // Brings the window of the scenario in `folder` to the front; false when none is open.
    bool ActivateOpenScenario(const QString &folder);
    void RemoveRecentFile(int index);
    void OnAbout();

    // The command-line parse: the file to open and whether the splash may show.
    struct CommandLine
    {
        QString file;
        bool showSplash = true;
    };
    static CommandLine ParseCommandLine(const QStringList &arguments);

    // Whether the presentation at `path` can be converted here: a .pptx needs a presentation
    // program of version 12 or later (the reason is shown when not).
    static bool CanConvertPresentation(const QString &path);

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CommandState &state) override;

private:
    Options m_options;
    std::unique_ptr<SingleInstance> m_hInstanceMutex;
    CMainFrame *m_mainFrame = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
