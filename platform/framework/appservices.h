#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The application's shared members, message boxes, small checks and folder helpers. Every
// part of the program calls these instead of the platform, so that boxes can be recorded in
// tests and the counters of "report once" behave the same everywhere.
class AppServices
{
public:
    static AppServices &instance();

    // Shared members (see the users of each for when they are set and cleared).
    int m_bInternalDrag = 0;      // 1 while a cell view's own drag of rows runs
    QString m_strCmdLineFile;     // file named on the command line or being opened as new
    int m_bOpenCmdLineFile = 0;   // 1 while a start-up open of m_strCmdLineFile is pending
    int m_nErrorCount = 0;        // errors reported in the running operation
    int m_nDataLossCount = 0;     // ReportDataLossOnce calls since ResetDataLossCount

    // Owner of the boxes; none while there is no main window.
    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow();

    // Warning box with the product title as caption and an OK button.
    static void WarningBox(const QString &text);
    static void WarningBoxId(int id);
    // Stop icon, Retry and Cancel; returns the button pressed.
    static QMessageBox::StandardButton RetryCancelBox(const QString &text);
    // Any other question by string id, captioned with the product title.
    static QMessageBox::StandardButton AskId(int id, QMessageBox::StandardButtons buttons,
                                             QMessageBox::Icon icon = QMessageBox::Question,
                                             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton Ask(const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon = QMessageBox::Question,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                           int stringId = -1);

    // Shows string `id`, counts it; returns the new count.
    static int ReportError(int id);
    // Shows string `id` only for the first call since the last reset; returns the new count.
    static int ReportDataLossOnce(int id);
    static void ResetDataLossCount();
    // An imaging result of 1 passes; any other is reported (string 1037) once per run of errors,
    // naming `path` on a line of its own when one is given.
    static int CheckImageResult(int result, const QString &path = QString());

    // Deletes `path` with its content without following links. At one level the budget drops
    // by one for every sub-folder entered; sub-folders met below 0 stay. False when anything
    // was left.
    static bool DeleteFolderTree(const QString &path, int depth = 5);

    // The user's private temporary folder (created with mode 0700, owned by the user, never a
    // link), with a trailing "/". Empty when no safe folder can be had.
    static QString GetTempFolder();
    // The user's documents folder plus the application title.
    static QString GetWorkingRoot();

    // Letters and digits of `text` (ASCII only), first eight, upper-cased.
    static QString MakeScenarioName(const QString &text);
    static int CountNameChars(const QString &text);

private:
    AppServices() = default;
};

// Drops control characters, characters outside ASCII and every non-alphanumeric character,
// upper-cases the rest in place and returns how many are left.
int FilterNameChars(QString &buffer);
