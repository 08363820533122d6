/*
 * The dialog turns a typed, picked or browsed folder into a destination path that ends in a slash.
 * The data folder has to be set before the run, which checks the scenario there and only then
 * shows the window. Browsing just fills the field, so all three ways of choosing pass through the
 * same acceptance step, which stores the path for the caller and has it remembered.
 */
#include "transferdestdlg.h"

#include "appservices.h"
#include "deliverytext.h"
#include "drivefield.h"
#include "messageids.h"
#include "scenariocompleteness.h"
#include "stringtable.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CTransferDestDlg::CTransferDestDlg(QWidget *parent, const QList<DriveVolume> &drives)
    : QDialog(parent)
{
    setWindowTitle(StringTable::text(MessageId::kTransferDestTitle));
    chooseFolder = [](QWidget *owner, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    };

    m_editDest = new DriveField(drives, this);
    m_editDest->setObjectName(QStringLiteral("destination"));
    auto *browseButton = new QPushButton(StringTable::text(MessageId::kBrowseButton), this);
    auto *driveLabel = new QLabel(StringTable::text(MessageId::kDriveLabel), this);
    driveLabel->setBuddy(m_editDest);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    // OK starts disabled and follows the field's text from then on; a text of spaces alone counts
    // as empty.
    m_okButton->setEnabled(false);
    connect(m_editDest, &QComboBox::editTextChanged, this,
            [this](const QString &text) { m_okButton->setEnabled(!text.trimmed().isEmpty()); });
    // This comes after the connection above, so that a text it puts into the field enables OK as
    // well.
    m_editDest->preselect();

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(StringTable::text(MessageId::kChooseDestinationLabel), this), 0, 0, 1, 3);
    grid->addWidget(driveLabel, 1, 0);
    grid->addWidget(m_editDest, 1, 1);
    grid->addWidget(browseButton, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);

    connect(browseButton, &QPushButton::clicked, this, &CTransferDestDlg::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTransferDestDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTransferDestDlg::reject);
}

CTransferDestDlg::Result CTransferDestDlg::run()
{
    // An incomplete scenario ends the run before the window is shown, and the destination keeps
    // its earlier value.
    if (!ScenarioCompleteness::check(m_dataFolder)) {
        AppServices::AskId(MessageId::kScenarioIncomplete, QMessageBox::Ok, QMessageBox::NoIcon);
        return Result::Incomplete;
    }
    // After a conversion another program has the foreground; the transfer belongs in front.
    if (QWidget *main = AppServices::mainWindow()) {
        main->raise();
        main->activateWindow();
    }
    return exec() == QDialog::Accepted ? Result::Chosen : Result::Cancelled;
}

void CTransferDestDlg::browse()
{
    const QString folder = chooseFolder(this, StringTable::text(MessageId::kChooseDestination),
                                        m_editDest->browseStart());
    // A cancelled folder choice comes back empty and leaves the field's text as it was.
    if (folder.isEmpty())
        return;
    m_editDest->setText(folder);
}

void CTransferDestDlg::accept()
{
    m_destination = m_editDest->text().trimmed();
    // Acceptance can also be called directly, without the OK button, so the empty case is tested
    // again; the dialog then stays open.
    if (m_destination.isEmpty())
        return;
    // "/media/stick" becomes "/media/stick/", while "/" stays as it is.
    if (!m_destination.endsWith(QLatin1Char('/')))
        m_destination += QLatin1Char('/');
    DriveField::remember(m_destination);
    QDialog::accept();
}

QLineEdit *CTransferDestDlg::destinationEdit() const
{
    return m_editDest->lineEdit();
}
