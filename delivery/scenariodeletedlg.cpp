#include "scenariodeletedlg.h"

#include "appservices.h"
#include "deliverytext.h"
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
constexpr int kMaxSelected = 1000;
}

CScenarioDeleteDlg::CScenarioDeleteDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(StringTable::text(MessageId::kDeleteTitle));
    chooseFolder = [](QWidget *owner, const QString &title) {
        return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    };

    m_editFolder = new QLineEdit(this);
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

    connect(m_editFolder, &QLineEdit::textChanged, this, &CScenarioDeleteDlg::onFolderChange);
    connect(browseButton, &QPushButton::clicked, this, &CScenarioDeleteDlg::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScenarioDeleteDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScenarioDeleteDlg::reject);
    m_editFolder->setFocus();
}

void CScenarioDeleteDlg::onFolderChange(const QString &text)
{
    // A path that names nothing (yet) leaves the list, and the folder it came from, alone.
    if (text.isEmpty() || !QFileInfo(text).isDir())
        return;
    m_listedFolder = QDir::cleanPath(text);
    fillScenarioList();
}

void CScenarioDeleteDlg::fillScenarioList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_listScenarios->clear();
    m_listScenarios->addItems(ScenarioDeleter::list(m_listedFolder));
    QApplication::restoreOverrideCursor();
}

void CScenarioDeleteDlg::browse()
{
    const QString folder = chooseFolder(this, StringTable::text(DeliveryText::kChooseDeleteFolder));
    if (!folder.isEmpty())
        m_editFolder->setText(folder);
}

void CScenarioDeleteDlg::accept()
{
    QStringList names;
    for (int row = 0; row < m_listScenarios->count() && names.size() < kMaxSelected; ++row) {
        if (m_listScenarios->item(row)->isSelected())
            names.append(m_listScenarios->item(row)->text());
    }
    if (names.isEmpty() || m_listedFolder.isEmpty()) {
        QDialog::accept();
        return;
    }
    if (AppServices::AskId(DeliveryText::kDeleteQuestion, QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Warning)
        != QMessageBox::Ok) {
        QDialog::accept();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ScenarioDeleter::Outcome outcome = ScenarioDeleter::remove(m_listedFolder, names);
    QApplication::restoreOverrideCursor();
    if (!outcome.ok) {
        // The rest stays; the list shows what is left so that the user can try again.
        AppServices::Ask(DeliveryText::format(DeliveryText::kCannotDelete, {outcome.failedPath})
                             + QLatin1Char('\n') + outcome.reason,
                         QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         DeliveryText::kCannotDelete);
        fillScenarioList();
        return;
    }
    QDialog::accept();
}
