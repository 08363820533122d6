#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QTimer;
class TransferEngine;

// Runs a prepared transfer one file per tick, with a progress bar and a percentage, and
// Cancel between files. Each file is copied on a thread of its own, so that a drive that
// stops answering leaves the window painting and Cancel working: Cancel then ends the
// dialog at once and the stuck copy is abandoned.
class CTransferProgressDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Result { Copied, Refused, Failed, Cancelled };

    explicit CTransferProgressDlg(TransferEngine &engine, QWidget *parent = nullptr);
    ~CTransferProgressDlg() override;

    // Prepares the engine (drive, target, questions), then copies until done or cancelled.
    Result run();

    static constexpr int kTickMs = 100;
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *percentLabel() const { return m_percent; }
    // True while a file is being copied.
    bool copying() const { return bool(m_relay); }

public slots:
    // Starts the next file unless one is still being copied; called by the timer, and
    // directly by tests.
    void tick();
    void reject() override;

private:
    struct Relay;
    void stepDone(const std::shared_ptr<Relay> &relay);
    void abandonStep();

    TransferEngine &m_engine;
    QProgressBar *m_progress;
    QLabel *m_percent;
    QTimer *m_timer;
    std::shared_ptr<Relay> m_relay;
    bool m_failed = false;
};
