#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;
class TransferEngine;

// Runs a prepared transfer one file per tick, with a progress bar and a percentage, and
// Cancel between files.
class CTransferProgressDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Result { Copied, Refused, Failed, Cancelled };

    explicit CTransferProgressDlg(TransferEngine &engine, QWidget *parent = nullptr);

    // Prepares the engine (drive, target, questions), then copies until done or cancelled.
    Result run();

    static constexpr int kTickMs = 100;
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *percentLabel() const { return m_percent; }

public slots:
    // One file; called by the timer, and directly by tests.
    void tick();

private:
    TransferEngine &m_engine;
    QProgressBar *m_progress;
    QLabel *m_percent;
    QTimer *m_timer;
    bool m_failed = false;
};
