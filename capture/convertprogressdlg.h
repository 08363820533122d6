#pragma once

#include "convertprogress.h"
#include "objectmodel.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The modeless progress window of the preparation passes and of the show that captures the
// slides (which runs on a display nobody sees, so the window stands in for it: the slide, the
// step and the last picture taken). While it exists the program's main window takes no
// input; it is enabled again when the window goes. Its Cancel stops the passes, or ends the
// show as its user would.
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
    void BeginShow(int slides, int pictures) override;
    void ShowCapture(int slide, int step, int steps, int captured, const QImage &picture) override;

    void UpdatePercent(int position);
    void OnCancel();

    QString percentText() const;
    QString statusText() const;
    QString stepText() const;
    // The last captured picture as drawn in the window; null before the show.
    QPixmap shownPicture() const;
    bool followsShow() const { return m_bShow; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_bar; }

protected:
    void reject() override; // Escape asks to stop, the window stays

private:
    static void PumpMessages();

    ObjectModel m_model;
    QLabel *m_status;
    QLabel *m_step;
    QLabel *m_picture;
    QLabel *m_percent;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    bool m_bCancel = false;
    bool m_bShow = false;
    int m_nSlides = 0;
    QPointer<QWidget> m_disabledOwner;
};
