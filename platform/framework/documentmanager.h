#pragma once

#include "recentfilelist.h"

#include <QList>
#include <QObject>
#include <QString>

class QMdiArea;
class QMdiSubWindow;

// The part of a document window that the manager needs: where its document lives. A child
// frame implements it next to being a QMdiSubWindow.
class DocumentWindow
{
public:
    virtual ~DocumentWindow() = default;
    // The document's file, empty while it has none.
    virtual QString documentPath() const = 0;
    // The folder that identifies the document (for a scenario: its scenario folder).
    virtual QString documentFolder() const = 0;
};

// The open documents of the program, one window each inside the main window's MDI area,
// and the recent-file list. Closing goes through each window's own close handling, which
// asks to save.
class DocumentManager : public QObject
{
    Q_OBJECT
public:
    DocumentManager(QMdiArea *area, const QString &recentFilesGroup, QObject *parent = nullptr);

    QMdiArea *area() const { return m_area; }

    // Adds a document window to the area and makes it the active one.
    void addWindow(QMdiSubWindow *window);
    QList<QMdiSubWindow *> windows() const;
    // The current document window, also while a dialog has the focus; null when none.
    QMdiSubWindow *activeWindow() const;
    void activate(QMdiSubWindow *window);

    // The first window whose document folder or file is the given one (the same folder or
    // file on disk, however spelled); null when none.
    QMdiSubWindow *findByFolder(const QString &folder) const;
    QMdiSubWindow *findByPath(const QString &path) const;

    // Closes every document window, each asking to save; false when one refused (the rest
    // then stay open).
    bool closeAll();

    RecentFileList &recentFiles() { return m_recent; }

    // True when both paths name the same file or folder: the same device and inode when
    // both exist, else the same cleaned absolute path.
    static bool sameLocation(const QString &a, const QString &b);

signals:
    // A document window was added or went away, or the active one changed.
    void windowsChanged();

private:
    QMdiArea *m_area;
    RecentFileList m_recent;
};
