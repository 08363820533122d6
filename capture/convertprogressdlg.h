#pragma once

#include "convertprogress.h"
#include "objectmodel.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The modeless progress window of the preparation passes. While it exists the program's
// main window takes no input; it is enabled again when the window goes.
class CConvertProgressDlg : public QDialog, public IConvertProgress
{
    Q_OBJECT
public:
    explicit CConvertProgressDlg(ObjectModel model);
    ~CConvertProgressDlg() override;

    // Disables the host's top-level window (when enabled) and shows the dialog over it.
    bool Create(QWidget *host);
    void DestroyWindow();

    void SetStatusText(const QString &text) override;
    void SetRange(int lower, int upper) override;
    void SetPos(int position) override;
    bool IsCancelled() override;
    void Hide() override { hide(); }

    void UpdatePercent(int position);
    void OnCancel();

    QString percentText() const;
    QString statusText() const;
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_bar; }

protected:
    void reject() override; // Escape asks to stop, the window stays

private:
    static void PumpMessages();

    QLabel *m_status;
    QLabel *m_percent;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    bool m_bCancel = false;
    QPointer<QWidget> m_disabledOwner;
};
