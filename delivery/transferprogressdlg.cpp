#include "transferprogressdlg.h"

#include "messageids.h"
#include "stringtable.h"
#include "transferengine.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

CTransferProgressDlg::CTransferProgressDlg(TransferEngine &engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setWindowTitle(StringTable::text(MessageId::kTransferProgressTitle));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setAlignment(Qt::AlignCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(StringTable::text(MessageId::kTransferStarting), this));
    layout->addWidget(m_progress);
    layout->addWidget(m_percent);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTransferProgressDlg::reject);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &CTransferProgressDlg::tick);
}

CTransferProgressDlg::Result CTransferProgressDlg::run()
{
    if (!m_engine.prepare())
        return Result::Refused;
    m_failed = false;
    m_timer->start();
    const int code = exec();
    m_timer->stop();
    if (code == QDialog::Accepted)
        return Result::Copied;
    return m_failed ? Result::Failed : Result::Cancelled;
}

void CTransferProgressDlg::tick()
{
    // The first tick can come before the window is up; the copy waits for it.
    if (!isVisible())
        return;
    switch (m_engine.copyNext()) {
    case TransferEngine::Step::Finished:
        m_timer->stop();
        accept();
        return;
    case TransferEngine::Step::Failed:
        m_timer->stop();
        m_failed = true;
        reject();
        return;
    case TransferEngine::Step::More:
        break;
    }
    const int percent = m_engine.percent();
    if (percent >= 0) {
        m_percent->setText(QStringLiteral("%1%").arg(percent));
        m_progress->setValue(percent);
    }
}
