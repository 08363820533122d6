#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSoundEffect;

// The properties of a scenario: name, working folder, background music, output aspect,
// background colour and picture quality. A new scenario's OK has already made sure nothing
// of that name is in the way and created the scenario folder with its data folder; the
// properties of an open scenario are only checked. Callers set the members, run DoModal and
// read the members after OK.
class CScenarioPropDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CScenarioPropDlg(QWidget *parent = nullptr);
    ~CScenarioPropDlg() override;

    int DoModal();
    // Fills the controls from the members; DoModal calls it before the dialog shows.
    void OnInitDialog();

    // In and out.
    int m_bMusic = 0;
    int m_nJpegGrade = 20;
    int m_nAspect = 99;
    QString m_strName;
    QString m_strFolder;
    QString m_strMusic;
    QString m_strSitExt;
    int m_nColor = 0;
    int m_bExisting = 0;

    // Out after a new scenario's OK: which of the two folders this dialog made (an existing
    // one is reused), so that a failed set-up removes only what was made for it.
    bool m_bMadeScenarioFolder = false;
    bool m_bMadeDataFolder = false;

    // State of the open dialog.
    int m_bPlaying = 0;
    int m_bMusicPicked = 0;
    bool m_bChooseAspect = false;
    QString m_strOrigFolder;

    // Checks of the entered folder: a usable absolute folder that exists or can be made and
    // can be written. Empty text and relative paths are refused.
    static bool IsValidFolderName(const QString &folder);
    // The folder as the scenario will use it: absolute, cleaned, without a trailing "/".
    static QString NormaliseFolder(const QString &folder);
    // True when `path` starts with the RIFF/WAVE signature.
    static bool IsWaveFile(const QString &path);

    // Controls, for the accelerators and for tests.
    QLineEdit *nameEdit() const { return m_editName; }
    QLineEdit *folderEdit() const { return m_editFolder; }
    QComboBox *colorCombo() const { return m_comboColor; }
    QCheckBox *musicCheck() const { return m_checkMusic; }
    QPushButton *playButton() const { return m_btnPlay; }
    QPushButton *okButton() const { return m_btnOk; }
    QRadioButton *gradeButton(int grade) const;
    QRadioButton *aspectButton(int aspect) const;
    QLabel *aspectHint() const { return m_textAspect; }
    QLabel *musicLabel() const { return m_textMusic; }
    // The file name of the music that is set, empty when none.
    QString MusicName() const;

    // Picks the music file; the file dialog is replaced in tests.
    virtual QString askWaveFile();

public slots:
    void accept() override;

protected:
    void done(int result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void OnNameChange(const QString &text);
    void OnFolderChange(const QString &text);
    void OnBrowse();
    void OnMusic();
    void OnPlay();
    void UpdatePlayButton();
    void ShowMusicName();
    void stopMusic();
    int ChooseBgmWave();

    bool IsNameNotEmpty() const;
    // Outcome of the new-scenario checks: go on, stay in the dialog, or end with Cancel.
    enum class Check { Proceed, Stay, Cancel };
    Check CheckScenarioExists();
    bool CreateScenarioFolders();
    bool CheckFolderChange() const;
    // The question before a WXGA scenario is made: true for Yes.
    bool ConfirmWxga();
    QString scenarioMusicPath() const;

    QLineEdit *m_editName = nullptr;
    QLineEdit *m_editFolder = nullptr;
    QComboBox *m_comboColor = nullptr;
    QCheckBox *m_checkMusic = nullptr;
    QPushButton *m_btnPlay = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QPushButton *m_btnOk = nullptr;
    QLabel *m_textAspect = nullptr;
    QLabel *m_textMusic = nullptr;
    QRadioButton *m_radioXga = nullptr;
    QRadioButton *m_radioWxga = nullptr;
    QRadioButton *m_radioBest = nullptr;
    QRadioButton *m_radioHigh = nullptr;
    QRadioButton *m_radioStandard = nullptr;
    QSoundEffect *m_sound = nullptr;
    QString m_lastAcceptedName;
    bool m_inNameChange = false;
    bool m_inFolderChange = false;
};
