/*
 * Runs the scenario properties dialog, for a new scenario as well as an existing one, and makes
 * the folders of a new one. The caller sets the public members and calls DoModal; OnInitDialog
 * puts them into the controls, and the signal handlers write each change back at once, so the
 * members hold the current choice throughout. On OK, accept checks the name, the folder and the
 * aspect before it touches the disk, then either creates the folders or checks the move of an
 * existing scenario. Music playback is a side path whose button state and shown name are refreshed
 * together by UpdatePlayButton.
 */
#include "scenariopropdlg.h"

#include "appservices.h"
#include "messageboxservice.h"
#include "messageids.h"
#include "scenarionamefields.h"
#include "palette.h"
#include "qvx2app.h"
#include "scenarioutil.h"
#include "stringtable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSoundEffect>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

constexpr int kMaxNameChars = 8;
// The start folder's length is taken off this figure to get the limit of the folder field, so it
// is not itself the longest folder allowed.
constexpr int kFolderTextBudget = 200;

const QString kJpegGradeFile = QStringLiteral("JPEGGRADE.DAT");

QIcon colorSwatch(QRgb color, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor::fromRgb(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle; shrinking
    // 96 by 14 to 95 by 13 keeps the whole frame on the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The nearest folder of `path` that exists, or empty when none does.
QString nearestExistingFolder(const QString &path)
{
    QString current = QDir::cleanPath(path);
    // Climbs one level at a time: for /home/u/new/sub where only /home/u exists, it tries sub,
    // then new, and returns /home/u. If the first thing found is a file, the result is empty.
    while (!current.isEmpty()) {
        const QFileInfo info(current);
        if (info.exists())
            return info.isDir() ? current : QString();
        const QString parent = QFileInfo(current).path();
        // The root is its own parent, so without this test the loop would not end there.
        if (parent == current)
            break;
        current = parent;
    }
    return QString();
}

} // namespace

CScenarioPropDlg::CScenarioPropDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(StringTable::text(MessageId::kPropertiesTitle));
    buildControls();
}

CScenarioPropDlg::~CScenarioPropDlg()
{
    // Covers a dialog that is destroyed without passing through done.
    stopMusic();
}

void CScenarioPropDlg::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    m_editName = new QLineEdit(this);
    auto *nameLabel = new QLabel(StringTable::text(MessageId::kScenarioNameLabel), this);
    nameLabel->setBuddy(m_editName);
    m_editFolder = new QLineEdit(this);
    m_editFolder->setMinimumWidth(320);
    auto *folderLabel = new QLabel(StringTable::text(MessageId::kWorkingFolderLabel), this);
    folderLabel->setBuddy(m_editFolder);
    m_btnBrowse = new QPushButton(StringTable::text(MessageId::kBrowseButton), this);
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(m_editName, 0, 1, 1, 2);
    top->addWidget(folderLabel, 1, 0);
    top->addWidget(m_editFolder, 1, 1);
    top->addWidget(m_btnBrowse, 1, 2);
    layout->addLayout(top);

    auto *music = new QHBoxLayout;
    m_checkMusic = new QCheckBox(StringTable::text(MessageId::kMusicCheck), this);
    m_btnPlay = new QPushButton(this);
    m_btnPlay->setToolTip(QStringLiteral("(&M)..."));
    // The chosen music by its file name; a name too long for the room is cut short in the
    // middle, and the whole path shows as its tooltip.
    m_textMusic = new QLabel(this);
    // Plain text keeps a file name that contains markup characters from being rendered as rich
    // text.
    m_textMusic->setTextFormat(Qt::PlainText);
    // With the width hint ignored, a long file name cannot widen the dialog; ShowMusicName fits
    // the text to whatever width the layout gives.
    m_textMusic->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    music->addWidget(m_checkMusic);
    music->addWidget(m_btnPlay);
    music->addWidget(m_textMusic, 1);
    layout->addLayout(music);

    auto *output = new QGroupBox(StringTable::text(MessageId::kOutputGroup), this);
    auto *outputLayout = new QVBoxLayout(output);
    m_textAspect = new QLabel(StringTable::text(MessageId::kChooseProjector), output);
    m_radioXga = new QRadioButton(StringTable::text(MessageId::kXgaRadio), output);
    m_radioWxga = new QRadioButton(StringTable::text(MessageId::kWxgaRadio), output);
    outputLayout->addWidget(m_textAspect);
    outputLayout->addWidget(m_radioXga);
    outputLayout->addWidget(m_radioWxga);
    // The button ids are the very values stored in m_nAspect, 0 and 1, so the toggle handler can
    // assign the id directly.
    auto *aspects = new QButtonGroup(this);
    aspects->addButton(m_radioXga, 0);
    aspects->addButton(m_radioWxga, 1);

    auto *background = new QGroupBox(StringTable::text(MessageId::kBackgroundGroup), this);
    auto *backgroundLayout = new QHBoxLayout(background);
    m_comboColor = new QComboBox(background);
    const QSize swatch(96, 14);
    m_comboColor->setIconSize(swatch);
    for (int i = 0; i < kBgColorCount; ++i) {
        // The numbers are only for assistive tools: the list shows colours, no text.
        m_comboColor->addItem(colorSwatch(g_crBgColors[i], swatch), QString());
        m_comboColor->setItemData(i, QString::number(i + 1), Qt::AccessibleTextRole);
    }
    auto *colorLabel = new QLabel(StringTable::text(MessageId::kColorLabel), background);
    colorLabel->setBuddy(m_comboColor);
    backgroundLayout->addWidget(colorLabel);
    backgroundLayout->addWidget(m_comboColor);
    backgroundLayout->addStretch();

    auto *quality = new QGroupBox(StringTable::text(MessageId::kQualityGroup), this);
    auto *qualityLayout = new QGridLayout(quality);
    m_radioBest = new QRadioButton(StringTable::text(MessageId::kBestQuality), quality);
    m_radioHigh = new QRadioButton(StringTable::text(MessageId::kHighQuality), quality);
    m_radioStandard = new QRadioButton(StringTable::text(MessageId::kStandardQuality), quality);
    qualityLayout->addWidget(m_radioBest, 0, 0);
    qualityLayout->addWidget(new QLabel(StringTable::text(MessageId::kBestQualitySize), quality), 0, 1);
    qualityLayout->addWidget(m_radioHigh, 1, 0);
    qualityLayout->addWidget(new QLabel(StringTable::text(MessageId::kHighQualitySize), quality), 1, 1);
    qualityLayout->addWidget(m_radioStandard, 2, 0);
    qualityLayout->addWidget(new QLabel(StringTable::text(MessageId::kStandardQualitySize), quality), 2, 1);
    // Here too the ids are the stored values: 4, 20 or 100 goes straight into m_nJpegGrade. accept
    // reads them back through the group, so a new quality needs its id here and a case in
    // OnInitDialog and gradeButton.
    auto *grades = new QButtonGroup(this);
    grades->addButton(m_radioBest, 4);
    grades->addButton(m_radioHigh, 20);
    grades->addButton(m_radioStandard, 100);

    auto *groups = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(output);
    left->addWidget(background);
    groups->addLayout(left);
    groups->addWidget(quality, 0, Qt::AlignTop);
    layout->addLayout(groups);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_btnOk = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CScenarioPropDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScenarioPropDlg::reject);
    connect(m_editName, &QLineEdit::textChanged, this, &CScenarioPropDlg::OnNameChange);
    connect(m_editFolder, &QLineEdit::textChanged, this, &CScenarioPropDlg::OnFolderChange);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CScenarioPropDlg::OnBrowse);
    // Uses clicked and not toggled, because setChecked in OnInitDialog and OnMusic would otherwise
    // open the file chooser or run OnMusic again.
    connect(m_checkMusic, &QCheckBox::clicked, this, &CScenarioPropDlg::OnMusic);
    connect(m_btnPlay, &QPushButton::clicked, this, &CScenarioPropDlg::OnPlay);
    connect(m_comboColor, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the combo box has no current item; the last valid colour is then
        // kept.
        if (index >= 0)
            m_nColor = index;
    });
    // Mouse, mnemonic and arrow keys all end in a toggle.
    connect(grades, &QButtonGroup::idToggled, this, [this](int grade, bool on) {
        // Changing the choice in an exclusive group raises two toggles, one for the button going
        // off and one for the button coming on; only the second carries the new value.
        if (on)
            m_nJpegGrade = grade;
    });
    connect(aspects, &QButtonGroup::idToggled, this, [this](int aspect, bool on) {
        if (on)
            m_nAspect = aspect;
    });

    // The play button has no text of its own to carry a mnemonic.
    auto *playKey = new QShortcut(QKeySequence(QStringLiteral("Alt+M")), this);
    connect(playKey, &QShortcut::activated, m_btnPlay, [this] {
        // Sends the shortcut through the button's click, so that OnPlay is reached the same way as
        // with the mouse.
        if (m_btnPlay->isEnabled())
            m_btnPlay->animateClick();
    });
}

int CScenarioPropDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CScenarioPropDlg::OnInitDialog()
{
    // Must come before 99 is replaced by 0 below, so that the title is made from the aspect the
    // caller passed.
    setWindowTitle(CScenarioUtil::AppendAspectToTitle(StringTable::text(MessageId::kPropertiesTitle), m_nAspect,
                                                      QStringLiteral("  ")));

    // A grade other than 4, 20 or 100 checks no button here. With no button checked, accept leaves
    // m_nJpegGrade alone, so a value such as 50 comes back unchanged.
    if (m_nJpegGrade == 4)
        m_radioBest->setChecked(true);
    else if (m_nJpegGrade == 100)
        m_radioStandard->setChecked(true);
    else if (m_nJpegGrade == 20)
        m_radioHigh->setChecked(true);

    // The value 99 means that no aspect has been chosen yet: both buttons are enabled and 0 is
    // preselected. m_bChooseAspect remembers this, because m_nAspect no longer shows it and accept
    // asks its question only in this case.
    if (m_nAspect == 99) {
        m_bChooseAspect = true;
        m_nAspect = 0;
        m_textAspect->setVisible(true);
        m_radioXga->setEnabled(true);
        m_radioWxga->setEnabled(true);
    } else {
        // A scenario keeps the aspect it was made for.
        m_bChooseAspect = false;
        m_textAspect->setVisible(false);
        // Just the button of the scenario's own aspect stays enabled; a value other than 1 counts
        // as 0.
        m_radioXga->setEnabled(m_nAspect != 1);
        m_radioWxga->setEnabled(m_nAspect == 1);
    }
    (m_nAspect == 1 ? m_radioWxga : m_radioXga)->setChecked(true);

    // Set before setText, because the change handler it raises may need this text to fall back on.
    m_lastAcceptedName = m_strName;
    m_editName->setMaxLength(kMaxNameChars);
    m_editName->setText(m_strName);

    if (m_strFolder.isEmpty())
        m_strFolder = AppServices::GetWorkingRoot();
    // Keeps the starting folder, since m_strFolder follows the field from here on. The music
    // lookup and CheckFolderChange both need the place where the scenario was.
    m_strOrigFolder = m_strFolder;
    // Room for what the scenario adds below the folder; never shorter than the folder itself,
    // because a line edit cuts its text to the limit.
    const int budget = kFolderTextBudget - int(m_strFolder.size());
    m_editFolder->setMaxLength(budget > 0 ? qMax(budget, int(m_strFolder.size())) : 32767);
    m_editFolder->setText(m_strFolder);

    // Brings a stored colour outside the table back to the first entry before it is used as an
    // index.
    if (m_nColor < 0 || m_nColor >= kBgColorCount)
        m_nColor = 0;
    m_comboColor->setCurrentIndex(m_nColor);

    m_bPlaying = 0;
    // Zero means that m_strMusic is the name stored in the scenario, to be looked up in its data
    // folder; ChooseBgmWave sets 1 when it becomes a full path.
    m_bMusicPicked = 0;
    // Both an empty name and the word OFF stand for no music and leave the box as it is.
    if (!m_strMusic.isEmpty() && m_strMusic != u"OFF") {
        m_bMusic = 1;
        m_checkMusic->setChecked(true);
    }
    UpdatePlayButton();
    m_editName->setFocus();
}

QRadioButton *CScenarioPropDlg::gradeButton(int grade) const
{
    // Any other grade gives a null pointer, so a caller has to test the result.
    return grade == 4 ? m_radioBest : grade == 100 ? m_radioStandard : grade == 20 ? m_radioHigh : nullptr;
}

QRadioButton *CScenarioPropDlg::aspectButton(int aspect) const
{
    return aspect == 0 ? m_radioXga : aspect == 1 ? m_radioWxga : nullptr;
}

void CScenarioPropDlg::OnNameChange(const QString &text)
{
    if (m_inNameChange)
        return;
    // FilterName may call setText, which raises textChanged again before it returns; the flag
    // makes that inner call return at once.
    m_inNameChange = true;
    ScenarioNameFields::FilterName(m_editName, text, kMaxNameChars, &m_lastAcceptedName, &m_strName);
    m_inNameChange = false;
}

void CScenarioPropDlg::OnFolderChange(const QString &text)
{
    if (m_inFolderChange)
        return;
    m_inFolderChange = true;
    const QString trimmed = ScenarioNameFields::TrimFolder(m_editFolder, text);
    m_inFolderChange = false;
    // OK is off while the field is empty, and m_strFolder keeps its last text that was not empty.
    m_btnOk->setEnabled(!trimmed.isEmpty());
    if (!trimmed.isEmpty())
        m_strFolder = trimmed;
}

void CScenarioPropDlg::OnBrowse()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, StringTable::text(MessageId::kChooseFolderTitle), m_editFolder->text(), QFileDialog::ShowDirsOnly);
    // The field's own change handler stores the folder, so nothing is assigned here.
    if (!chosen.isEmpty())
        m_editFolder->setText(QDir::toNativeSeparators(chosen));
}

QString CScenarioPropDlg::askWaveFile()
{
    // Both spellings are listed, for file systems and dialogs that match the pattern with regard
    // to letter case.
    const QString filter = StringTable::text(MessageId::kSoundFileFilter) + QStringLiteral(" (*.wav *.WAV)");
    QFileDialog dialog(this, QString(), QDir::currentPath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool CScenarioPropDlg::IsWaveFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(13);
    // In a RIFF header the four bytes at offsets 8 to 11 name the form, which is WAVE for a sound
    // file. A file shorter than 12 bytes is refused before they are compared.
    return head.size() >= 12 && head.mid(8, 4) == "WAVE";
}

int CScenarioPropDlg::ChooseBgmWave()
{
    const QString path = askWaveFile();
    // A cancelled chooser and a file that is not a WAVE both leave m_strMusic and m_bMusicPicked
    // as they were.
    if (path.isEmpty())
        return QDialog::Rejected;
    if (!IsWaveFile(path)) {
        AppServices::WarningBoxId(MessageId::kNotWavFile);
        return QDialog::Rejected;
    }
    m_strMusic = QFileInfo(path).absoluteFilePath();
    m_bMusicPicked = 1;
    return QDialog::Accepted;
}

void CScenarioPropDlg::OnMusic()
{
    m_bMusic = m_checkMusic->isChecked() ? 1 : 0;
    if (m_bMusic) {
        // Ticking the box asks for a file each time. Without one the tick is taken back, so the
        // box is not left on after a failed choice.
        if (ChooseBgmWave() != QDialog::Accepted) {
            m_checkMusic->setChecked(false);
            m_bMusic = 0;
        }
    } else {
        // Playback stops before the name is cleared; unticking forgets the file, and a later tick
        // starts from a new choice.
        stopMusic();
        m_strMusic.clear();
    }
    UpdatePlayButton();
}

QString CScenarioPropDlg::scenarioMusicPath() const
{
    // A picked file is already an absolute path and may lie anywhere on disk.
    if (m_bMusicPicked)
        return m_strMusic;
    // The stored name comes from the scenario file: only a plain name is looked up.
    const QString dataFolder = QDir(QDir(m_strOrigFolder).filePath(m_strName)).filePath(m_strName);
    // The data folder repeats the name: folder /w and name DEMO give /w/DEMO/DEMO. It starts from
    // m_strOrigFolder, so editing the folder field does not redirect the lookup.
    return CScenarioUtil::FindInFolder(dataFolder, m_strMusic);
}

void CScenarioPropDlg::OnPlay()
{
    if (m_bPlaying) {
        stopMusic();
    } else if (!m_strMusic.isEmpty()) {
        const QString path = scenarioMusicPath();
        // A stored name that is not found gives an empty path; nothing plays then and the button
        // keeps its play icon.
        if (!path.isEmpty()) {
            // The player is made on first use, reused afterwards and owned by the dialog. It loops
            // until stopMusic is called.
            if (!m_sound)
                m_sound = new QSoundEffect(this);
            m_sound->setSource(QUrl::fromLocalFile(path));
            m_sound->setLoopCount(QSoundEffect::Infinite);
            m_sound->play();
            m_bPlaying = 1;
        }
    }
    UpdatePlayButton();
}

void CScenarioPropDlg::stopMusic()
{
    // May be called when nothing has been played yet; the flag is cleared either way. The button
    // is not refreshed here, so a caller that stays open calls UpdatePlayButton next.
    if (m_sound)
        m_sound->stop();
    m_bPlaying = 0;
}

void CScenarioPropDlg::UpdatePlayButton()
{
    // Reads the box again, because setChecked from code does not run OnMusic and m_bMusic could
    // lag behind.
    m_bMusic = m_checkMusic->isChecked() ? 1 : 0;
    m_btnPlay->setEnabled(m_bMusic && !m_strMusic.isEmpty());
    m_btnPlay->setIcon(style()->standardIcon(m_bPlaying ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    ShowMusicName();
}

QString CScenarioPropDlg::MusicName() const
{
    return m_bMusic && !m_strMusic.isEmpty() ? QFileInfo(m_strMusic).fileName() : QString();
}

void CScenarioPropDlg::ShowMusicName()
{
    const QString name = MusicName();
    const int room = m_textMusic->width();
    // Before the label has a width the full name is set; the cut always starts from the full name,
    // so widening the dialog brings back the hidden middle.
    m_textMusic->setText(room > 0 ? m_textMusic->fontMetrics().elidedText(name, Qt::ElideMiddle, room) : name);
    // The full path is known only for a picked file; for a stored name the tooltip is the name
    // itself.
    m_textMusic->setToolTip(m_bMusicPicked && !name.isEmpty() ? QDir::toNativeSeparators(m_strMusic) : name);
}

void CScenarioPropDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The cut depends on the label's width, so it is worked out again at each resize.
    ShowMusicName();
}

bool CScenarioPropDlg::IsNameNotEmpty() const
{
    return !m_strName.isEmpty();
}

bool CScenarioPropDlg::IsValidFolderName(const QString &folder)
{
    // The folder need not exist yet, but it must be absolute and free of control characters (codes
    // below 32, and 127). Save As applies this same check.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    for (const QChar c : folder) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    const QString existing = nearestExistingFolder(folder);
    if (existing.isEmpty())
        return false; // a file stands where a folder of the path would have to be
    // Adding an entry to a folder takes both write and search permission. For a path still to be
    // made, its nearest existing folder is what counts.
    return ::access(QFile::encodeName(existing).constData(), W_OK | X_OK) == 0;
}

QString CScenarioPropDlg::NormaliseFolder(const QString &folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The length test keeps the root as "/" instead of reducing it to an empty path. For example,
    // /w/./a/../b/ becomes /w/b.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

CScenarioPropDlg::Check CScenarioPropDlg::CheckScenarioExists()
{
    const QString scenarioFolder = QDir(m_strFolder).filePath(m_strName);
    // The grade file marks a folder as holding a scenario; without it there is nothing to replace
    // and the caller goes on.
    if (!QFileInfo::exists(QDir(scenarioFolder).filePath(kJpegGradeFile)))
        return Check::Proceed;
    if (CQVX2App *app = CQVX2App::instance()) {
        // The open scenario comes to the front, and the user is told why nothing was made:
        // the dialog stays with what was typed, for another name or folder.
        if (app->ActivateOpenScenario(scenarioFolder)) {
            AppServices::WarningBoxId(MessageId::kChooseOtherName);
            return Check::Stay;
        }
    }
    QString question = StringTable::text(MessageId::kReplaceQuestion);
    question.replace(QStringLiteral("%s"), m_strName + QStringLiteral(".SIT"));
    const auto answer = AppServices::Ask(question, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Warning, QMessageBox::NoButton, MessageId::kReplaceQuestion);
    // Closing the question in any way other than Yes counts as No, and accept then closes the
    // whole dialog as rejected.
    if (answer != QMessageBox::Yes)
        return Check::Cancel;
    // Hands over the inner data folder, NAME/NAME, and not the scenario folder around it.
    DeleteScenarioFolder(QDir(scenarioFolder).filePath(m_strName));
    return Check::Proceed;
}

bool CScenarioPropDlg::CreateScenarioFolders()
{
    // The result is not tested here: if the folder could not be made, mkdir below fails as well
    // and reports it.
    QDir().mkpath(m_strFolder);
    m_strFolder = NormaliseFolder(m_strFolder);
    m_strName = CScenarioUtil::AsciiUpper(m_strName);
    const QString scenarioFolder = QDir(m_strFolder).filePath(m_strName);
    const QString dataFolder = QDir(scenarioFolder).filePath(m_strName);
    // Noted before mkdir, because afterwards a folder made here looks the same as one that was
    // already there.
    const bool madeScenarioFolder = !QFileInfo(scenarioFolder).isDir();
    if (madeScenarioFolder && !QDir().mkdir(scenarioFolder)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return false;
    }
    const bool madeDataFolder = !QFileInfo(dataFolder).isDir();
    if (madeDataFolder && !QDir().mkdir(dataFolder)) {
        // Takes back the outer folder only if this call made it; a folder that was there before
        // stays.
        if (madeScenarioFolder)
            QDir().rmdir(scenarioFolder);
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return false;
    }
    // The members are set only when both folders stand, so a failed attempt leaves them as they
    // were.
    m_bMadeScenarioFolder = madeScenarioFolder;
    m_bMadeDataFolder = madeDataFolder;
    return true;
}

bool CScenarioPropDlg::CheckFolderChange() const
{
    const QString now = QDir(m_strFolder).filePath(m_strName);
    const QString before = QDir(NormaliseFolder(m_strOrigFolder)).filePath(m_strName);
    // The same place, in any letter case, is no move and passes at once. Any other place is
    // refused only if it already holds a scenario file of this name.
    if (now.compare(before, Qt::CaseInsensitive) == 0)
        return true;
    const QString sit = QDir(now).filePath(m_strName + m_strSitExt);
    if (!QFileInfo::exists(sit))
        return true;
    AppServices::WarningBoxId(MessageId::kChooseOtherName);
    return false;
}

void CScenarioPropDlg::accept()
{
    // With no button checked the grade passed in by the caller is kept.
    if (QAbstractButton *checked = m_radioBest->group()->checkedButton())
        m_nJpegGrade = m_radioBest->group()->id(checked);

    if (!IsNameNotEmpty()) {
        AppServices::WarningBoxId(MessageId::kNoScenarioName);
        return;
    }
    if (!IsValidFolderName(m_strFolder)) {
        AppServices::WarningBoxId(MessageId::kCannotMakeFolder);
        return;
    }
    // Done before the existence checks, so that they and the caller work with one spelling of the
    // path, without a trailing slash or dot parts.
    m_strFolder = NormaliseFolder(m_strFolder);

    // Asked before anything on disk changes, so that a No followed by Cancel leaves neither
    // new folders nor a replaced scenario behind.
    if (m_bChooseAspect && m_nAspect == 1 && !ConfirmWxga())
        return;

    // A new scenario may replace an old one and gets its folders here. For an existing one no
    // folder is made; only its new place is checked.
    if (!m_bExisting) {
        switch (CheckScenarioExists()) {
        case Check::Cancel:
            done(QDialog::Rejected);
            return;
        // Returning without done keeps the dialog open, whereas Cancel above closes it.
        case Check::Stay:
            return;
        case Check::Proceed:
            break;
        }
        if (!CreateScenarioFolders())
            return;
    } else if (!CheckFolderChange()) {
        return;
    }

    QDialog::accept();
}

bool CScenarioPropDlg::ConfirmWxga()
{
    MessageBoxService::Request request;
    request.stringId = MessageId::kWxgaQuestion;
    request.text = StringTable::text(MessageId::kWxgaQuestion);
    request.icon = QMessageBox::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.owner = this;
    // Anything but Yes makes accept return with the dialog still open, so the aspect can be
    // changed.
    return MessageBoxService::instance()->show(request) == QMessageBox::Yes;
}

void CScenarioPropDlg::done(int result)
{
    // The music never outlives the dialog, however it closes.
    stopMusic();
    QDialog::done(result);
}
