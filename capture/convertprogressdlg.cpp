/*
 * Shows the progress of a conversion and collects the user's wish to stop. Create disables the
 * host window and DestroyWindow enables it again; in between, the passes report through SetRange
 * and SetPos, and BeginShow rearranges the window for the pictures that ShowCapture delivers.
 * Cancel and Escape only set a flag, which the working code has to poll with IsCancelled. Events
 * are processed inside SetPos and IsCancelled, so the window reacts only as often as those are
 * called during a long pass.
 */
#include "convertprogressdlg.h"

#include "capturestrings.h"
#include "dialogunits.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

CConvertProgressDlg::CConvertProgressDlg(ObjectModel model)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_model(model)
{
    setObjectName(QStringLiteral("CConvertProgressDlg"));
    const DialogUnits du(this);
    setFixedSize(du.x(147), du.y(69));
    m_status = new QLabel(this);
    m_status->setGeometry(du.rect(7, 10, 133, 8));
    m_step = new QLabel(this);
    m_step->hide();
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->hide();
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
    // Only an owner that was enabled is remembered, so DestroyWindow does not enable a window that
    // something else had disabled.
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_disabledOwner = owner;
    }
    // Kept as a window of its own (not a child of the host) so that disabling the host does
    // not disable the Cancel button; it still stays above the host.
    if (owner && owner->windowHandle()) {
        // Forces the native window into being; windowHandle() may be null before that, and the
        // transient parent could not be set.
        winId();
        if (windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
    return true;
}

void CConvertProgressDlg::DestroyWindow()
{
    // The owner is enabled before this window hides, so that it can take the activation. Clearing
    // the pointer makes a second call, such as the destructor's, harmless to the owner's state.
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

// Pumping first lets a waiting Cancel click set its flag, which then stays set until IsCancelled
// reads it.
void CConvertProgressDlg::SetPos(int position)
{
    PumpMessages();
    m_bar->setValue(position);
    UpdatePercent(position);
}

void CConvertProgressDlg::UpdatePercent(int position)
{
    // An empty range would divide by zero; the label keeps its old text.
    if (m_nUpper == m_nLower)
        return;
    // Integer division rounds down: in a range of 0 to 8, position 3 gives 300 / 8 = 37.
    const int percent = (position - m_nLower) * 100 / (m_nUpper - m_nLower);
    const QString text = QString::number(percent == 100 ? 100 : percent % 100) + u'%';
    if (m_percent->text() != text)
        m_percent->setText(text);
}

void CConvertProgressDlg::BeginShow(int slides, int pictures)
{
    m_bShow = true;
    m_nSlides = slides;
    const DialogUnits du(this);
    // The picture as the thumbnails are drawn (160 pixels across), or narrower in a window
    // of a small font.
    const int pictureWidth = qMin(160, du.x(133));
    const int pictureHeight = pictureWidth * 3 / 4;
    const int width = du.x(147);
    m_status->setGeometry(du.rect(7, 7, 133, 8));
    m_step->setGeometry(du.rect(7, 17, 133, 8));
    const int pictureTop = du.y(28);
    m_picture->setGeometry((width - pictureWidth) / 2, pictureTop, pictureWidth, pictureHeight);
    // The picture's height is in pixels, not dialog units, so everything under it is placed
    // relative to its actual bottom edge.
    const int below = pictureTop + pictureHeight + du.y(4);
    m_percent->setGeometry(du.x(64), below, du.x(18), du.y(8));
    m_bar->setGeometry(du.x(15), below + du.y(11), du.x(116), du.y(8));
    m_cancel->setGeometry(du.x(48), below + du.y(23), du.x(50), du.y(14));
    // 23 is the Cancel button's offset, 14 its height and 7 the bottom margin.
    setFixedSize(width, below + du.y(23 + 14 + 7));
    m_step->clear();
    m_step->show();
    m_picture->clear();
    m_picture->show();
    m_status->setText(CCaptureStrings::text(m_model, CCaptureStrings::kSlidePhase).arg(1).arg(slides));
    // At least 1, because a 0 to 0 range turns QProgressBar into a busy indicator and makes
    // UpdatePercent return early.
    SetRange(0, qMax(1, pictures));
    m_bar->setValue(0);
    UpdatePercent(0);
    m_cancel->setEnabled(true);
    show();
}

void CConvertProgressDlg::ShowCapture(int slide, int step, int steps, int captured, const QImage &picture)
{
    m_status->setText(CCaptureStrings::text(m_model, CCaptureStrings::kSlidePhase).arg(slide).arg(m_nSlides));
    m_step->setText(steps > 0 && step > 0
                        ? CCaptureStrings::text(m_model, CCaptureStrings::kStepPhase).arg(step).arg(steps)
                        : QString());
    if (!picture.isNull()) {
        // contentsRect excludes the frame, so the scaled picture fits inside the box line.
        const QSize box = m_picture->contentsRect().size();
        m_picture->setPixmap(QPixmap::fromImage(picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // Capped at the upper bound, so a count beyond the announced total still shows 100%.
    m_bar->setValue(qMin(captured, m_nUpper));
    UpdatePercent(qMin(captured, m_nUpper));
}

void CConvertProgressDlg::OnCancel()
{
    m_bCancel = true;
    // Ending the show takes a moment: the window says at once that the click was taken.
    if (m_bShow)
        m_cancel->setEnabled(false);
}

// QDialog::reject is deliberately not called, as it would hide the window while work goes on.
void CConvertProgressDlg::reject()
{
    OnCancel();
}

// Events are processed first, so a click made during the preceding work is seen in this very call.
// Reading clears the flag, so the caller must act on the first true.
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

QString CConvertProgressDlg::stepText() const
{
    return m_step->text();
}

QPixmap CConvertProgressDlg::shownPicture() const
{
    return m_picture->pixmap();
}

// Handles user input, timers and queued slots alike, so other code can run inside SetPos and
// IsCancelled; callers must not rely on shared state staying unchanged across them.
void CConvertProgressDlg::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
