#pragma once

#include "cellrecord.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The advance mode, time and transition of one cell, of several cells at once, or of the
// shapes of an animated slide. The caller fills m_cell and the input flags, runs DoModal and,
// after OK, reads m_cell and the two change flags. The effect and direction lists show the
// Japanese labels of the code tables; the record carries the codes. The record's animation
// code is left for the caller to rebuild (CCellRecord::JoinAnimation).
class CCellPropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxSeconds = 1800;

    explicit CCellPropertiesDlg(QWidget *parent = nullptr);

    int DoModal();
    // Puts the record and the flags into the controls; DoModal calls it before showing.
    void OnInitDialog();

    int m_nSeconds = 0;
    CCellRecord m_cell;              // in and out
    int m_bMultiple = 0;             // in: several items, the file box is disabled
    int m_bSameTiming = 1;           // in: 0 leaves both mode buttons unchecked
    int m_bSameAnimation = 1;        // in: 0 leaves both lists without a selection
    int m_bTimingChanged = 0;        // out: a mode button was clicked or the seconds edited
    int m_bAnimationChanged = 0;     // out: the effect or the direction was changed
    int m_bShapeEffects = 0;         // in: the effect list also offers the shape effects

    // Controls, for tests.
    QLineEdit *fileEdit() const { return m_editFile; }
    QLineEdit *secondsEdit() const { return m_editSeconds; }
    QRadioButton *manualButton() const { return m_radioManual; }
    QRadioButton *autoButton() const { return m_radioAuto; }
    QComboBox *effectList() const { return m_comboEffect; }
    QComboBox *directionList() const { return m_comboDirection; }
    QPushButton *okButton() const { return m_btnOk; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void SelectCurrentAnimation();
    void FillDirections();
    void UpdateAnimationCodes();
    void OnEffectChange();
    void OnManual();
    void OnAuto();
    // EffectCodes index of an effect list position.
    int effectAt(int position) const;

    QLineEdit *m_editFile = nullptr;
    QRadioButton *m_radioManual = nullptr;
    QRadioButton *m_radioAuto = nullptr;
    QLineEdit *m_editSeconds = nullptr;
    QComboBox *m_comboEffect = nullptr;
    QComboBox *m_comboDirection = nullptr;
    QPushButton *m_btnOk = nullptr;
    bool m_bFilling = false; // the dialog itself is changing a control: no change to record
};
