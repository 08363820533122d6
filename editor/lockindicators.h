#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

// The status bar's key-lock panes: Kana, Caps Lock, Num Lock and Scroll Lock, each shown in
// full while its lock is on and greyed while it is off (or where the display cannot tell).
class CLockIndicators : public QObject
{
    Q_OBJECT
public:
    enum Lock { Kana = 1, Caps = 2, Num = 4, Scroll = 8 };

    explicit CLockIndicators(QStatusBar *bar);

    // The locks that are on now; 0 where the display cannot tell.
    static int queryLocks();
    // Shows the given lock states.
    void show(int locks);
    void refresh() { show(queryLocks()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_panes[4] = {};
};
