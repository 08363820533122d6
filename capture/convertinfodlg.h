#pragma once

#include "objectmodel.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The output choice before a capture: tells the user the show will play, lets them pick the
// projector's aspect (or shows the one already chosen) and whether to ask again next time.
class CConvertInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CConvertInfoDlg(ObjectModel model, QWidget *parent = nullptr);

    int m_bShowAgain = 1;   // the check box's state, exchanged on init and OK
    QString m_strQuestion;  // asked when WXGA is chosen in choose mode
    int m_nAspect = 99;     // 0 XGA, 1 WXGA, 99 let the user choose
    int m_bChooseMode = 0;

    // Applies the fields to the controls; run by DoModal before the dialog shows.
    void OnInitDialog();
    int DoModal();

    QRadioButton *xgaRadio() const { return m_xga; }
    QRadioButton *wxgaRadio() const { return m_wxga; }
    QCheckBox *showAgainBox() const { return m_showAgain; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QGroupBox *outputGroup() const { return m_group; }
    QLabel *projectorLabel() const { return m_projector; }
    QLabel *stopHintLabel() const { return m_stopHint; }

public slots:
    void OnXga();
    void OnWxga();
    void OnOK();

private:
    ObjectModel m_model;
    QLabel *m_intro;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QGroupBox *m_group;
    QLabel *m_projector;
    QRadioButton *m_xga;
    QRadioButton *m_wxga;
    QLabel *m_stopHint;
    QCheckBox *m_showAgain;
};
