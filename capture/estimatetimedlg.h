#pragma once

#include "objectmodel.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Shows how long the capture is expected to take before the show starts; the user starts
// it or stops there.
class CEstimateTimeDlg : public QDialog
{
    Q_OBJECT
public:
    CEstimateTimeDlg(ObjectModel model, const QString &timeText, QWidget *parent = nullptr);

    QString text() const;
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }

    // "%02d:%02d:%02d" of the seconds; anything from 100 hours on is "99:59:59".
    static QString FormatTime(int seconds);

private:
    QLabel *m_text;
    QPushButton *m_start;
    QPushButton *m_stop;
};
