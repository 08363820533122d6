/*
 * Locks Num Lock on the running X display and checks that CLockIndicators reports it, first
 * through queryLocks and then in panes built while the lock is on, before it unlocks the key and
 * queries again.
 */
#include "lockindicators.h"
#include "testutils.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

// After the Qt headers: the X headers define macros that clash with Qt names.
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

// The key-lock panes read the keyboard's lights of the display.
class TestLockIndicators : public QObject
{
    Q_OBJECT
private slots:
    void numLockIsSeen();
};

void TestLockIndicators::numLockIsSeen()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        QSKIP("needs an X display");
    Display *display = x11->display();
    const unsigned numMask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (!numMask)
        QSKIP("this keyboard map has no Num Lock modifier");

    // The third argument picks the modifiers to touch and the fourth gives their new state, so
    // other locks stay as they are. XSync then waits until the server has handled the request.
    XkbLockModifiers(display, XkbUseCoreKbd, numMask, numMask);
    XSync(display, False);
    QTRY_VERIFY(CLockIndicators::queryLocks() & CLockIndicators::Num);
    QVERIFY(!(CLockIndicators::queryLocks() & CLockIndicators::Caps));

    QStatusBar bar;
    CLockIndicators panes(&bar);
    const QList<QLabel *> labels = bar.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 4);
    QVERIFY(labels[2]->isEnabled());   // NUM
    QVERIFY(!labels[1]->isEnabled());  // CAP

    // The same mask with no bits set releases the lock.
    XkbLockModifiers(display, XkbUseCoreKbd, numMask, 0);
    XSync(display, False);
    QTRY_VERIFY(!(CLockIndicators::queryLocks() & CLockIndicators::Num));
}

QVX_TEST_MAIN(TestLockIndicators)
#include "tst_x11_lockindicators.moc"
