/*
 * Lists the scenario files of a chosen folder and hands the selected ones to a deletion that runs
 * in the background. A change of the folder text goes to onFolderChange(); a path that is a folder
 * becomes m_listedFolder, and its volume identity and file list are taken together. accept() works
 * from that stored folder and not from the text in the field, so the names belong to the folder
 * they were read from. After a failed deletion the dialog stays open with an updated list.
 */
#include "scenariodeletedlg.h"

#include "appservices.h"
#include "backgroundcall.h"
#include "deliverytext.h"
#include "drivefield.h"
#include "messageids.h"
#include "scenariodeleter.h"
#include "stringtable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// Upper bound on the names passed to one deletion; accept() stops collecting there, so selected
// rows beyond the thousandth are left out.
constexpr int kMaxSelected = 1000;
}

CScenarioDeleteDlg::CScenarioDeleteDlg(QWidget *parent, const QList<DriveVolume> &drives)
    : QDialog(parent)
{
    setWindowTitle(StringTable::text(MessageId::kDeleteTitle));
    chooseFolder = [](QWidget *owner, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    };
    removeScenarios = &ScenarioDeleter::remove;

    m_editFolder = new DriveField(drives, this);
    m_editFolder->setObjectName(QStringLiteral("folder"));
    auto *browseButton = new QPushButton(StringTable::text(MessageId::kBrowseButton), this);
    m_listScenarios = new QListWidget(this);
    m_listScenarios->setObjectName(QStringLiteral("scenarios"));
    m_listScenarios->setSortingEnabled(true);
    m_listScenarios->setSelectionMode(QAbstractItemView::MultiSelection);
    auto *folderLabel = new QLabel(StringTable::text(MessageId::kDriveLabel), this);
    folderLabel->setBuddy(m_editFolder);
    auto *listLabel = new QLabel(StringTable::text(MessageId::kScenarioListLabel), this);
    listLabel->setBuddy(m_listScenarios);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(m_editFolder, 0, 1);
    grid->addWidget(browseButton, 0, 2);
    grid->addWidget(listLabel, 1, 0, 1, 3);
    grid->addWidget(m_listScenarios, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);

    // Connected before preselect() below, so that a text it puts into the field already fills the
    // list.
    connect(m_editFolder, &QComboBox::editTextChanged, this, &CScenarioDeleteDlg::onFolderChange);
    connect(browseButton, &QPushButton::clicked, this, &CScenarioDeleteDlg::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScenarioDeleteDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScenarioDeleteDlg::reject);
    m_editFolder->setFocus();
    m_editFolder->preselect();
}

QLineEdit *CScenarioDeleteDlg::folderEdit() const
{
    return m_editFolder->lineEdit();
}

void CScenarioDeleteDlg::onFolderChange(const QString &text)
{
    // A path that names nothing (yet) leaves the list, and the folder it came from, alone.
    if (text.isEmpty() || !QFileInfo(text).isDir())
        return;
    // cleanPath drops trailing and doubled slashes, so "/media/usb/" and "/media/usb" are stored
    // alike.
    m_listedFolder = QDir::cleanPath(text);
    fillScenarioList();
}

void CScenarioDeleteDlg::fillScenarioList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_listScenarios->clear();
    // Taken along with the list: accept() passes it on, and the deleter compares it with what is
    // mounted at the path by then.
    m_volume = VolumeIdentity::of(m_listedFolder);
    m_listScenarios->addItems(ScenarioDeleter::list(m_listedFolder));
    QApplication::restoreOverrideCursor();
}

void CScenarioDeleteDlg::browse()
{
    const QString folder = chooseFolder(this, StringTable::text(MessageId::kChooseDeleteFolder),
                                        m_editFolder->browseStart());
    // An empty answer means the chooser was cancelled. A chosen folder goes through the field,
    // whose change signal refills the list.
    if (!folder.isEmpty())
        m_editFolder->setText(folder);
}

void CScenarioDeleteDlg::accept()
{
    // OK can arrive again while the background call is running; a second deletion must not start
    // beside the first.
    if (m_deleting)
        return;
    QStringList names;
    // Rows are sorted by name, so this is also the order of deletion, which ends at the first file
    // that fails.
    for (int row = 0; row < m_listScenarios->count() && names.size() < kMaxSelected; ++row) {
        if (m_listScenarios->item(row)->isSelected())
            names.append(m_listScenarios->item(row)->text());
    }
    if (names.isEmpty() || m_listedFolder.isEmpty()) {
        QDialog::accept();
        return;
    }
    if (AppServices::AskId(MessageId::kDeleteQuestion, QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Warning)
        != QMessageBox::Ok) {
        QDialog::accept();
        return;
    }
    DriveField::remember(m_listedFolder);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_deleting = true;
    // A dialog that was never shown is invisible too, so invisibility means cancelled only when it
    // was visible before the call.
    const bool shown = isVisible();
    // The call gets copies of the function, folder, names and volume, so it does not reach into
    // members that the dialog may change meanwhile.
    const std::optional<ScenarioDeleter::Outcome> done = BackgroundCall::run<ScenarioDeleter::Outcome>(
        this, [remove = removeScenarios, folder = m_listedFolder, names, volume = m_volume] {
            return remove(folder, names, volume);
        });
    m_deleting = false;
    QApplication::restoreOverrideCursor();
    // Cancelled while the drive did not answer: the dialog is already closing.
    if (!done || (shown && !isVisible()))
        return;
    const ScenarioDeleter::Outcome &outcome = *done;
    // Reported apart from outcome.ok: the scenarios can be gone although the autorun list could
    // not be rewritten, and one run can bring both messages.
    if (!outcome.autorunPath.isEmpty())
        AppServices::Ask(DeliveryText::withReason(DeliveryText::format(MessageId::kCannotOpenFile,
                                                                       {outcome.autorunPath}),
                                                  outcome.autorunError, outcome.autorunPath),
                         QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         MessageId::kCannotOpenFile);
    if (!outcome.ok) {
        // The rest stays; the list shows what is left so that the user can try again.
        AppServices::Ask(DeliveryText::withReason(
                             DeliveryText::format(MessageId::kCannotDelete, {outcome.failedPath}), outcome.error,
                             outcome.failedPath),
                         QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         MessageId::kCannotDelete);
        // With the volume gone, listing again would show whatever lies at the bare path, so the
        // list is emptied instead.
        if (m_volume.stillAt(m_listedFolder))
            fillScenarioList();
        else
            m_listScenarios->clear();
        return;
    }
    QDialog::accept();
}
