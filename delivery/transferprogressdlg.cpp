#include "transferprogressdlg.h"

#include "transferengine.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

// Carries one step's result from its thread back to the dialog. The dialog lets go of it
// when it stops waiting (Cancel, close, destruction); a thread that finishes after that
// finds no one to tell and just ends.
struct CTransferProgressDlg::Relay
{
    std::mutex mutex;
    CTransferProgressDlg *dialog = nullptr;
    TransferEngine::StepResult result;
};

CTransferProgressDlg::CTransferProgressDlg(TransferEngine &engine, QWidget *parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setWindowTitle(QStringLiteral("転送"));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setAlignment(Qt::AlignCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("転送を開始しています。"), this));
    layout->addWidget(m_progress);
    layout->addWidget(m_percent);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTransferProgressDlg::reject);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &CTransferProgressDlg::tick);
}

CTransferProgressDlg::~CTransferProgressDlg()
{
    abandonStep();
}

CTransferProgressDlg::Result CTransferProgressDlg::run()
{
    if (!m_engine.prepare())
        return Result::Refused;
    m_failed = false;
    m_timer->start();
    const int code = exec();
    m_timer->stop();
    abandonStep();
    if (code == QDialog::Accepted)
        return Result::Copied;
    return m_failed ? Result::Failed : Result::Cancelled;
}

void CTransferProgressDlg::tick()
{
    // The first tick can come before the window is up; the copy waits for it. A file that
    // takes longer than a tick holds the next one back.
    if (!isVisible() || m_relay)
        return;
    auto relay = std::make_shared<Relay>();
    relay->dialog = this;
    m_relay = relay;
    std::thread([relay, work = m_engine.nextStep()] {
        TransferEngine::StepResult result = work();
        const std::lock_guard<std::mutex> lock(relay->mutex);
        if (!relay->dialog)
            return;
        relay->result = result;
        QMetaObject::invokeMethod(relay->dialog, [dialog = relay->dialog, relay] { dialog->stepDone(relay); },
                                  Qt::QueuedConnection);
    }).detach();
}

void CTransferProgressDlg::stepDone(const std::shared_ptr<Relay> &relay)
{
    if (relay != m_relay)
        return;
    TransferEngine::StepResult result;
    {
        const std::lock_guard<std::mutex> lock(relay->mutex);
        result = relay->result;
    }
    m_relay.reset();
    // A failure asks in a box of its own; no tick may start another file meanwhile.
    m_timer->stop();
    switch (m_engine.finishStep(result)) {
    case TransferEngine::Step::Finished:
        accept();
        return;
    case TransferEngine::Step::Failed:
        m_failed = true;
        QDialog::reject();
        return;
    case TransferEngine::Step::More:
        m_timer->start();
        break;
    }
    const int percent = m_engine.percent();
    if (percent >= 0) {
        m_percent->setText(QStringLiteral("%1%").arg(percent));
        m_progress->setValue(percent);
    }
}

void CTransferProgressDlg::reject()
{
    // Cancel is taken at once, also while a copy hangs on a drive that stopped answering.
    m_timer->stop();
    abandonStep();
    QDialog::reject();
}

void CTransferProgressDlg::abandonStep()
{
    if (!m_relay)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_relay->mutex);
        m_relay->dialog = nullptr;
    }
    m_relay.reset();
}
