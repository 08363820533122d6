/*
 * Builds a fixed-size modal-style dialog from the model's texts, with the caller's time text put
 * into the message. Its two buttons end it as accepted or rejected, which is how the caller learns
 * the choice. FormatTime is independent of any dialog and can prepare the time text beforehand.
 */
#include "estimatetimedlg.h"

#include "capturestrings.h"
#include "dialogunits.h"

#include <QLabel>
#include <QPushButton>

CEstimateTimeDlg::CEstimateTimeDlg(ObjectModel model, const QString &timeText, QWidget *parent)
    : QDialog(parent)
{
    const DialogUnits du(this);
    setFixedSize(du.x(197), du.y(93));
    setWindowTitle(CCaptureStrings::text(model, CCaptureStrings::dialogText(7007, 0)));
    QString body = CCaptureStrings::text(model, CCaptureStrings::kEstimateText);
    // Filled in by plain replacement, so every "%s" in the text receives the time.
    body.replace(QLatin1String("%s"), timeText);
    m_text = new QLabel(body, this);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setGeometry(du.rect(7, 7, 183, 58));
    m_start = new QPushButton(CCaptureStrings::text(model, CCaptureStrings::dialogText(7007, 1)), this);
    m_start->setGeometry(du.rect(45, 72, 50, 14));
    m_start->setDefault(true);
    m_stop = new QPushButton(CCaptureStrings::text(model, CCaptureStrings::dialogText(7007, 2)), this);
    m_stop->setGeometry(du.rect(101, 72, 50, 14));
    connect(m_start, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_stop, &QPushButton::clicked, this, &QDialog::reject);
}

QString CEstimateTimeDlg::text() const
{
    return m_text->text();
}

QString CEstimateTimeDlg::FormatTime(int seconds)
{
    // Hours are not wrapped into days: 3725 gives 01:02:05 and 90000 gives 25:00:00.
    const int hours = seconds / 3600;
    if (hours > 99)
        return QStringLiteral("99:59:59");
    return QString::asprintf("%02d:%02d:%02d", hours, (seconds / 60) % 60, seconds % 60);
}
