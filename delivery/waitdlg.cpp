/*
 * Shows a notice with no buttons and paints it before the caller's long job blocks the event loop.
 * Keys and close events are handled here so that QDialog's own handling does not decide when it
 * goes away.
 */
#include "waitdlg.h"

#include "messageids.h"
#include "stringtable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

CWaitDlg::CWaitDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(StringTable::text(MessageId::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(StringTable::text(MessageId::kPleaseWait), this);
    label->setObjectName(QStringLiteral("waitText"));
    layout->addWidget(label);
    layout->setContentsMargins(24, 16, 24, 16);
}

void CWaitDlg::create()
{
    show();
    raise();
    // The job that follows handles no events; paint now so that the text is on screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void CWaitDlg::keyPressEvent(QKeyEvent *event)
{
    // Swallowed here, so QDialog never turns them into a button press or a reject().
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CWaitDlg::closeEvent(QCloseEvent *event)
{
    // QDialog's handler would go through reject(), which is empty in this class, and the window
    // would stay up.
    hide();
    event->accept();
}
