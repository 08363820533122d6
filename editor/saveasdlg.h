#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// Asks for the new name and working folder of Save As. The current ones are shown read-only;
// the new ones follow the input rules of the scenario properties, and a target that already
// exists is refused. The dialog only asks: the caller makes the copy.
class CSaveAsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSaveAsDlg(QWidget *parent = nullptr);

    int DoModal();
    // Fills the controls from the members; DoModal calls it before the dialog shows.
    void OnInitDialog();

    // In: the current name and working folder; out: the new ones (the folder as entered).
    QString m_strName;
    QString m_strFolder;
    // Carried for the caller.
    int m_nJpegGrade = 20;
    QString m_strMusic;

    QLineEdit *curNameEdit() const { return m_editCurName; }
    QLineEdit *curFolderEdit() const { return m_editCurFolder; }
    QLineEdit *nameEdit() const { return m_editName; }
    QLineEdit *folderEdit() const { return m_editFolder; }
    QPushButton *okButton() const { return m_btnOk; }

    // True when nothing named `name` exists in `folder`.
    bool CheckTargetFree() const;

public slots:
    void accept() override;

private:
    void OnNameChange(const QString &text);
    void OnFolderChange(const QString &text);
    void OnBrowse();

    QLineEdit *m_editCurFolder = nullptr;
    QLineEdit *m_editCurName = nullptr;
    QLineEdit *m_editFolder = nullptr;
    QLineEdit *m_editName = nullptr;
    QPushButton *m_btnOk = nullptr;
    QString m_lastAcceptedName;
    bool m_inChange = false;
};
