/*
 * Shows the keyboard locks as labels in the status bar. The constructor builds the labels from
 * kPanes and puts an event filter on the application; key releases and the program's activation
 * then make refresh read the locks with queryLocks and pass them, as a mask of Lock bits, to show.
 */
#include "lockindicators.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>


namespace {
struct Pane
{
    CLockIndicators::Lock lock;
    const char *text;
    const char *indicator; // the keyboard's name for the light
};
// The order here is the order on the bar. The loops count to 4, the size of m_panes, so another
// row needs those changed too.
constexpr Pane kPanes[] = {
    {CLockIndicators::Kana, "KANA", "Kana"},
    {CLockIndicators::Caps, "CAP", "Caps Lock"},
    {CLockIndicators::Num, "NUM", "Num Lock"},
    {CLockIndicators::Scroll, "SCRL", "Scroll Lock"},
};
} // namespace

CLockIndicators::CLockIndicators(QStatusBar *bar)
    : QObject(bar)
{
    for (int i = 0; i < 4; ++i) {
        auto *pane = new QLabel(QString::fromLatin1(kPanes[i].text), bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("KANA")) + 12);
        bar->addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    // A lock changes with a key: look again after every key the program sees.
    qApp->installEventFilter(this);
    refresh();
}

void CLockIndicators::show(int locks)
{
    // With locks = 6, Caps (2) and Num (4) pass the mask: CAP and NUM stand in full, KANA and SCRL
    // are greyed.
    for (int i = 0; i < 4; ++i)
        m_panes[i]->setEnabled((locks & kPanes[i].lock) != 0);
}

bool CLockIndicators::eventFilter(QObject *watched, QEvent *event)
{
    // Activation counts as well, since a lock may have changed while another program had the
    // keyboard.
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType())
        refresh();
    else if (event->type() == QEvent::ApplicationActivate)
        refresh();
    return false;
}

// The X headers define names such as KeyRelease and None as macros, so they come last.
#if defined(QVX_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

int CLockIndicators::queryLocks()
{
    int locks = 0;
#if defined(QVX_HAVE_X11)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return 0;
    for (const Pane &pane : kPanes) {
        // True looks up an existing atom without making one; a light the server has no name for
        // gives None and counts as off.
        const Atom name = XInternAtom(display, pane.indicator, True);
        Bool on = False;
        if (name != None && XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr) && on)
            locks |= pane.lock;
    }
#endif
    return locks;
}
