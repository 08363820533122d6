/*
 * Edits the autorun list of one drive at a time. The edited state lives in an AutorunList that the
 * widgets mirror: choosing a drive reloads it and refills both lists, the arrow buttons change it
 * and then the matching row, and the check box sets its flag. Nothing is written to the drive
 * until OK, which hands a copy of the list to a background thread and closes the dialog once the
 * save has succeeded. The first load must come before editing; exec() sees to that.
 */
#include "autoruneditdlg.h"

#include "appservices.h"
#include "autorunfile.h"
#include "backgroundcall.h"
#include "deliverytext.h"
#include "messageids.h"
#include "stringtable.h"
#include "waitdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// Enter, Esc and the arrows pressed while a scan held the window were meant for a window
// that did not answer: they must not close the dialog or move through the new lists.
class StaleKeyFilter : public QObject
{
protected:
    // Returning true ends the event before its receiver sees it. Press and release are both
    // dropped; other keys go on to the base class, which lets them through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down:
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

CAutorunEditDlg::CAutorunEditDlg(QWidget *parent, const QList<DriveVolume> &drives)
    : QDialog(parent)
    , m_drives(drives)
{
    setWindowTitle(StringTable::text(MessageId::kAutorunEditTitle));
    // A failure that leaves no error number must still come back as non-zero, because accept()
    // takes 0 for success; EIO stands in for it.
    saveList = [](const AutorunList &list) {
        int error = 0;
        return list.save(&error) ? 0 : (error != 0 ? error : EIO);
    };

    m_comboDrive = new QComboBox(this);
    m_comboDrive->setObjectName(QStringLiteral("drive"));
    const QFileIconProvider icons;
    // Items are added in the order of m_drives, so a combo index is also an index into m_drives;
    // onDriveChange() relies on this.
    for (const DriveVolume &drive : m_drives)
        m_comboDrive->addItem(icons.icon(QFileIconProvider::Drive), drive.displayName, drive.root);
    m_checkRepeat = new QCheckBox(StringTable::text(MessageId::kRepeatCheck), this);
    m_listScenarios = new QListWidget(this);
    m_listScenarios->setObjectName(QStringLiteral("scenarios"));
    // Sorting is possible here because addSelected() goes by the item's text. The autorun list
    // must stay unsorted: its row numbers are entry indexes in m_list.
    m_listScenarios->setSortingEnabled(true);
    m_listAutorun = new QListWidget(this);
    m_listAutorun->setObjectName(QStringLiteral("autorun"));
    m_buttonAdd = new QPushButton(QStringLiteral(">>"), this);
    m_buttonRemove = new QPushButton(QStringLiteral("<<"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *driveLabel = new QLabel(StringTable::text(MessageId::kDriveLabel), this);
    driveLabel->setBuddy(m_comboDrive);
    auto *scenarioLabel = new QLabel(StringTable::text(MessageId::kScenarioListLabel), this);
    scenarioLabel->setBuddy(m_listScenarios);
    auto *autorunLabel = new QLabel(StringTable::text(MessageId::kAutorunListLabel), this);
    autorunLabel->setBuddy(m_listAutorun);

    // The two lists take the width; the arrow buttons keep a column of their own between
    // them, so that they never cover a list at any size.
    auto *driveRow = new QHBoxLayout;
    driveRow->addWidget(driveLabel);
    driveRow->addWidget(m_comboDrive, 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_buttonAdd);
    middle->addWidget(m_buttonRemove);
    middle->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addLayout(driveRow, 0, 0);
    grid->addWidget(m_checkRepeat, 0, 2);
    grid->addWidget(scenarioLabel, 1, 0);
    grid->addWidget(autorunLabel, 1, 2);
    grid->addWidget(m_listScenarios, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(m_listAutorun, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    // activated comes from a choice by the user, not from setCurrentIndex(), which is why
    // initialize() calls onDriveChange() itself.
    connect(m_comboDrive, &QComboBox::activated, this, &CAutorunEditDlg::onDriveChange);
    connect(m_checkRepeat, &QCheckBox::toggled, this, [this](bool on) { m_list.setRepeat(on); });
    connect(m_buttonAdd, &QPushButton::clicked, this, &CAutorunEditDlg::addSelected);
    connect(m_buttonRemove, &QPushButton::clicked, this, &CAutorunEditDlg::removeSelected);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAutorunEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAutorunEditDlg::reject);
}

void CAutorunEditDlg::initialize()
{
    if (m_initialized)
        return;
    // Set before loading, since loadDrive() processes events and a nested call must not load
    // again.
    m_initialized = true;
    m_list.setRepeat(false);
    const int index = DriveList::defaultIndex(m_drives, m_preset);
    m_comboDrive->setCurrentIndex(index);
    if (index >= 0)
        onDriveChange(index);
    else
        showLists();
}

int CAutorunEditDlg::exec()
{
    initialize();
    return QDialog::exec();
}

void CAutorunEditDlg::onDriveChange(int index)
{
    if (index < 0 || index >= m_drives.size())
        return;
    loadDrive(m_drives[index].root);
}

void CAutorunEditDlg::loadDrive(const QString &root)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StaleKeyFilter staleKeys;
    qApp->installEventFilter(&staleKeys);
    CWaitDlg wait;
    wait.create();
    m_listScenarios->clear();
    m_listAutorun->clear();
    m_list.load(root);
    showLists();
    wait.close();
    // The lists are already filled at this point: when the autorun file could not be read, the
    // scenarios found are shown and the entries are empty.
    if (!m_list.loadProblem().isEmpty())
        AppServices::Ask(m_list.loadProblem(), QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         m_list.loadProblemId());
    // What queued up during the scan is delivered, and dropped, before the filter goes.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&staleKeys);
    QApplication::restoreOverrideCursor();
}

void CAutorunEditDlg::showLists()
{
    m_listScenarios->clear();
    m_listScenarios->addItems(m_list.scenarios());
    m_listAutorun->clear();
    m_listAutorun->addItems(m_list.entries());
    // Without the blocker, a changed check mark would emit toggled and send the flag just read
    // from m_list back into it.
    const QSignalBlocker blocker(m_checkRepeat);
    m_checkRepeat->setChecked(m_list.repeat());
}

void CAutorunEditDlg::addSelected()
{
    const QListWidgetItem *item = m_listScenarios->currentItem();
    if (!item || !item->isSelected())
        return;
    QString shown;
    switch (m_list.add(item->text(), &shown)) {
    case AutorunList::AddResult::Added:
        // The new row shows the entry as m_list stored it, in its 8.3 form, not the name from the
        // scenario list. Appending in both places keeps rows and entries in step.
        m_listAutorun->addItem(m_list.entries().constLast());
        break;
    case AutorunList::AddResult::NoShortName:
        AppServices::Ask(DeliveryText::format(MessageId::kNoShortName, {shown}), QMessageBox::Ok,
                         QMessageBox::NoIcon, QMessageBox::NoButton, MessageId::kNoShortName);
        break;
    case AutorunList::AddResult::TooLong:
        AppServices::AskId(MessageId::kPathTooDeep, QMessageBox::Ok, QMessageBox::NoIcon);
        break;
    case AutorunList::AddResult::AlreadyListed:
        AppServices::Ask(DeliveryText::format(MessageId::kAlreadyListed, {shown}), QMessageBox::Ok,
                         QMessageBox::NoIcon, QMessageBox::NoButton, MessageId::kAlreadyListed);
        break;
    }
}

void CAutorunEditDlg::removeSelected()
{
    const int row = m_listAutorun->currentRow();
    if (row < 0 || !m_listAutorun->item(row)->isSelected())
        return;
    // Row and entry index are the same number: after row 1 of three is removed, the former entry 2
    // is number 1 in both. takeItem() gives up ownership of the item, so it is deleted here.
    m_list.remove(row);
    delete m_listAutorun->takeItem(row);
}

void CAutorunEditDlg::accept()
{
    // An empty root means that no drive was loaded, so there is nothing to save and OK just
    // closes.
    if (m_list.root().isEmpty()) {
        QDialog::accept();
        return;
    }
    // The background call below runs an event loop, so a second OK can arrive while the first save
    // is under way; it is ignored.
    if (m_saving)
        return;
    m_saving = true;
    // Remembered because accept() may also be called on a dialog that is not shown; isVisible() is
    // then false afterwards without any cancelling.
    const bool shown = isVisible();
    // The work gets its own copies of saveList and m_list: it can outlive this dialog when the
    // wait is cancelled, and edits made meanwhile do not reach it.
    const std::optional<int> saved = BackgroundCall::run<int>(this, [save = saveList, list = m_list] { return save(list); });
    m_saving = false;
    // Cancelled while the drive did not answer: the dialog is already closing.
    if (!saved || (shown && !isVisible()))
        return;
    if (const int error = *saved) {
        // The list is not on the drive: say so and keep the edits for another try.
        const QString path = AutorunFile::pathOn(m_list.root());
        const QString text =
            DeliveryText::withReason(DeliveryText::format(MessageId::kCannotOpenFile, {path}), error, path);
        AppServices::Ask(text, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
                         MessageId::kCannotOpenFile);
        return;
    }
    QDialog::accept();
}
