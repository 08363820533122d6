/*
 * Builds the Save As controls and turns what the user types into a checked scenario name and
 * folder. DoModal fills the fields from the public members; from then on textChanged carries each
 * edit through the ScenarioNameFields helpers into m_strName and m_strFolder, and accept judges
 * those members, not the field texts. The flag m_inChange, shared by both edit handlers, keeps a
 * setText made inside a helper from running the handler again. A caller sets the members before
 * DoModal and reads them back once it returns accepted.
 */
#include "saveasdlg.h"

#include "appservices.h"
#include "messageids.h"
#include "scenarionamefields.h"
#include "scenariopropdlg.h"
#include "stringtable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kMaxNameChars = 8;
constexpr int kMaxFolderChars = 200;

} // namespace

CSaveAsDlg::CSaveAsDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(StringTable::text(MessageId::kSaveAsTitle));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_editCurName = new QLineEdit(this);
    m_editCurName->setReadOnly(true);
    m_editCurFolder = new QLineEdit(this);
    m_editCurFolder->setReadOnly(true);
    m_editName = new QLineEdit(this);
    m_editFolder = new QLineEdit(this);
    m_editFolder->setMinimumWidth(320);
    auto *browse = new QPushButton(StringTable::text(MessageId::kBrowseButton), this);
    auto *nameLabel = new QLabel(StringTable::text(MessageId::kNewScenarioNameLabel), this);
    nameLabel->setBuddy(m_editName);
    auto *folderLabel = new QLabel(StringTable::text(MessageId::kNewWorkingFolderLabel), this);
    folderLabel->setBuddy(m_editFolder);
    grid->addWidget(new QLabel(StringTable::text(MessageId::kCurrentScenarioName), this), 0, 0);
    grid->addWidget(m_editCurName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(StringTable::text(MessageId::kCurrentWorkingFolder), this), 1, 0);
    grid->addWidget(m_editCurFolder, 1, 1, 1, 2);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_editName, 2, 1, 1, 2);
    grid->addWidget(folderLabel, 3, 0);
    grid->addWidget(m_editFolder, 3, 1);
    grid->addWidget(browse, 3, 2);
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_btnOk = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(StringTable::text(MessageId::kCancelButton));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CSaveAsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSaveAsDlg::reject);
    connect(browse, &QPushButton::clicked, this, &CSaveAsDlg::OnBrowse);
    connect(m_editName, &QLineEdit::textChanged, this, &CSaveAsDlg::OnNameChange);
    connect(m_editFolder, &QLineEdit::textChanged, this, &CSaveAsDlg::OnFolderChange);
}

int CSaveAsDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CSaveAsDlg::OnInitDialog()
{
    m_editCurName->setText(m_strName);
    m_editCurFolder->setText(m_strFolder);
    // The read-only field is already filled at this point, so an empty current folder shows as
    // empty there while the new folder starts at the working root.
    if (m_strFolder.isEmpty())
        m_strFolder = AppServices::GetWorkingRoot();
    // Copies, because setText below raises textChanged, and the handlers write to m_strName and
    // m_strFolder while the fields are still being filled.
    const QString name = m_strName;
    const QString folder = m_strFolder;
    m_lastAcceptedName = name;
    m_editName->setMaxLength(kMaxNameChars);
    m_editName->setText(name);
    m_editFolder->setText(folder);
    // A start folder of 60 characters leaves room for 140, which becomes the limit; one of 120
    // leaves 80, so its own 120 is the limit; from 200 on the room is not positive and 32767
    // applies.
    const int room = kMaxFolderChars - int(folder.size());
    // A folder already longer than the room leaves the edit at its usual maximum.
    m_editFolder->setMaxLength(room > 0 ? qMax(room, int(folder.size())) : 32767);
    m_editName->setFocus();
}

void CSaveAsDlg::OnNameChange(const QString &text)
{
    if (m_inChange)
        return;
    m_inChange = true;
    ScenarioNameFields::FilterName(m_editName, text, kMaxNameChars, &m_lastAcceptedName, &m_strName);
    m_inChange = false;
}

void CSaveAsDlg::OnFolderChange(const QString &text)
{
    if (m_inChange)
        return;
    m_inChange = true;
    const QString trimmed = ScenarioNameFields::TrimFolder(m_editFolder, text);
    m_inChange = false;
    // An emptied field disables OK and leaves m_strFolder at the last text that was not empty.
    m_btnOk->setEnabled(!trimmed.isEmpty());
    if (!trimmed.isEmpty())
        m_strFolder = trimmed;
}

void CSaveAsDlg::OnBrowse()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, StringTable::text(MessageId::kChooseFolderTitle),
                                                             m_editFolder->text(), QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty string and changes nothing; a chosen folder reaches
    // m_strFolder through OnFolderChange, like typed text.
    if (!chosen.isEmpty())
        m_editFolder->setText(QDir::toNativeSeparators(chosen));
}

bool CSaveAsDlg::CheckTargetFree() const
{
    const QString target = QDir(m_strFolder).filePath(m_strName);
    // exists() follows links and is false for a link whose target is gone, so the link itself is
    // tested too: its name is taken all the same.
    return !QFileInfo::exists(target) && !QFileInfo(target).isSymLink();
}

void CSaveAsDlg::accept()
{
    // The name is checked first because CheckTargetFree builds its path from it. Each refusal
    // returns without closing, so the typed text stays for correction.
    if (m_strName.isEmpty()) {
        AppServices::WarningBoxId(MessageId::kNoScenarioName);
        return;
    }
    if (!CScenarioPropDlg::IsValidFolderName(m_strFolder)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return;
    }
    if (!CheckTargetFree()) {
        AppServices::WarningBoxId(MessageId::kChooseOtherName);
        return;
    }
    QDialog::accept();
}
