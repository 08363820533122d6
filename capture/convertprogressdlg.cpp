#include "convertprogressdlg.h"

#include "capturestrings.h"
#include "dialogunits.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

CConvertProgressDlg::CConvertProgressDlg(ObjectModel model)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    const DialogUnits du(this);
    setFixedSize(du.x(147), du.y(69));
    m_status = new QLabel(this);
    m_status->setGeometry(du.rect(7, 10, 133, 8));
    m_percent = new QLabel(QStringLiteral(" 0 %"), this);
    m_percent->setGeometry(du.rect(64, 23, 18, 8));
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setGeometry(du.rect(15, 34, 116, 8));
    m_cancel = new QPushButton(
        CCaptureStrings::text(model, CCaptureStrings::dialogText(7000, 2)), this);
    m_cancel->setGeometry(du.rect(48, 46, 50, 14));
    m_cancel->setDefault(true);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &CConvertProgressDlg::OnCancel);

    m_bar->setRange(m_nLower, m_nUpper);
    m_bar->setValue(m_nLower);
    setWindowTitle(CCaptureStrings::text(model, CCaptureStrings::kProgressTitle));
    m_cancel->show();
}

CConvertProgressDlg::~CConvertProgressDlg()
{
    DestroyWindow();
}

bool CConvertProgressDlg::Create(QWidget *host)
{
    QWidget *owner = host ? host->window() : nullptr;
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_disabledOwner = owner;
    }
    // Kept as a window of its own (not a child of the host) so that disabling the host does
    // not disable the Cancel button; it still stays above the host.
    if (owner && owner->windowHandle()) {
        winId();
        if (windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
    return true;
}

void CConvertProgressDlg::DestroyWindow()
{
    if (m_disabledOwner) {
        m_disabledOwner->setEnabled(true);
        m_disabledOwner.clear();
    }
    hide();
}

void CConvertProgressDlg::SetStatusText(const QString &text)
{
    m_status->setText(text);
}

void CConvertProgressDlg::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_bar->setRange(lower, upper);
}

void CConvertProgressDlg::SetPos(int position)
{
    PumpMessages();
    m_bar->setValue(position);
    UpdatePercent(position);
}

void CConvertProgressDlg::UpdatePercent(int position)
{
    if (m_nUpper == m_nLower)
        return;
    const int percent = (position - m_nLower) * 100 / (m_nUpper - m_nLower);
    const QString text = QString::number(percent == 100 ? 100 : percent % 100) + u'%';
    if (m_percent->text() != text)
        m_percent->setText(text);
}

void CConvertProgressDlg::OnCancel()
{
    m_bCancel = true;
}

void CConvertProgressDlg::reject()
{
    OnCancel();
}

bool CConvertProgressDlg::IsCancelled()
{
    PumpMessages();
    const bool cancelled = m_bCancel;
    m_bCancel = false;
    return cancelled;
}

QString CConvertProgressDlg::percentText() const
{
    return m_percent->text();
}

QString CConvertProgressDlg::statusText() const
{
    return m_status->text();
}

void CConvertProgressDlg::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
