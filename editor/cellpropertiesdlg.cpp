/*
 * Edits the timing and the display effect of one cell or of several at once. The caller fills
 * m_cell and the flags for multiple cells, same timing and same animation, then calls DoModal,
 * which loads the controls before showing them. Effect, direction and mode go into m_cell as soon
 * as the user changes them, so they are altered there even if the dialog is cancelled; the time is
 * stored only by a successful OK. m_bTimingChanged and m_bAnimationChanged record which half the
 * user touched, and m_bFilling keeps the dialog's own changes to the lists from counting as edits.
 */
#include "cellpropertiesdlg.h"

#include "animationcodes.h"
#include "appservices.h"
#include "stringtable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kNotIntegerId = 61712;
constexpr int kOutOfRangeId = 61714;

// The mode codes as m_cell holds them. Loading compares with kManual alone, so any other text is
// shown as automatic.
const QString kManual = QStringLiteral("MANU");
const QString kAuto = QStringLiteral("AUTO");

} // namespace

CCellPropertiesDlg::CCellPropertiesDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("プロパティ"));
    buildControls();
}

void CCellPropertiesDlg::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *cellGroup = new QGroupBox(QStringLiteral("セル情報"), this);
    auto *cellLayout = new QHBoxLayout(cellGroup);
    m_editFile = new QLineEdit(cellGroup);
    m_editFile->setReadOnly(true);
    m_editFile->setMinimumWidth(220);
    cellLayout->addWidget(new QLabel(QStringLiteral("参照ファイル"), cellGroup));
    cellLayout->addWidget(m_editFile, 1);
    layout->addWidget(cellGroup);

    auto *timingGroup = new QGroupBox(QStringLiteral("シナリオ動作"), this);
    auto *timingLayout = new QGridLayout(timingGroup);
    m_radioManual = new QRadioButton(QStringLiteral("手動(&M):"), timingGroup);
    m_radioAuto = new QRadioButton(QStringLiteral("自動(&A):"), timingGroup);
    m_editSeconds = new QLineEdit(timingGroup);
    // Limits the length, not the content: "-1" or "abc" can still be typed, so accept checks the
    // number.
    m_editSeconds->setMaxLength(4);
    m_editSeconds->setFixedWidth(m_editSeconds->fontMetrics().horizontalAdvance(u'0') * 6 + 12);
    timingLayout->addWidget(m_radioManual, 0, 0);
    timingLayout->addWidget(m_radioAuto, 1, 0);
    timingLayout->addWidget(m_editSeconds, 1, 1);
    timingLayout->addWidget(new QLabel(QStringLiteral("秒"), timingGroup), 1, 2);
    timingLayout->setColumnStretch(3, 1);
    layout->addWidget(timingGroup);

    auto *animationGroup = new QGroupBox(QStringLiteral("表示属性"), this);
    auto *animationLayout = new QGridLayout(animationGroup);
    m_comboEffect = new QComboBox(animationGroup);
    m_comboDirection = new QComboBox(animationGroup);
    m_comboEffect->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_comboDirection->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *effectLabel = new QLabel(QStringLiteral("アニメーション効果(&E):"), animationGroup);
    effectLabel->setBuddy(m_comboEffect);
    auto *directionLabel = new QLabel(QStringLiteral("方向(&W):"), animationGroup);
    directionLabel->setBuddy(m_comboDirection);
    animationLayout->addWidget(effectLabel, 0, 0);
    animationLayout->addWidget(m_comboEffect, 0, 1);
    animationLayout->addWidget(directionLabel, 1, 0);
    animationLayout->addWidget(m_comboDirection, 1, 1);
    animationLayout->setColumnStretch(2, 1);
    layout->addWidget(animationGroup);

    auto *buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    m_btnOk->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CCellPropertiesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCellPropertiesDlg::reject);
    // The mnemonics of the two buttons click them, as a mouse click does.
    connect(m_radioManual, &QRadioButton::clicked, this, &CCellPropertiesDlg::OnManual);
    connect(m_radioAuto, &QRadioButton::clicked, this, &CCellPropertiesDlg::OnAuto);
    // textEdited reports typing only, not setText, so filling the field in OnInitDialog does not
    // mark the timing as changed. The radio buttons use clicked for the same reason: setChecked
    // does not emit it.
    connect(m_editSeconds, &QLineEdit::textEdited, this, [this] { m_bTimingChanged = 1; });
    connect(m_comboEffect, &QComboBox::currentIndexChanged, this, &CCellPropertiesDlg::OnEffectChange);
    connect(m_comboDirection, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            UpdateAnimationCodes();
    });

    // Has to come after all controls are created, since only children that exist now get the
    // filter.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

int CCellPropertiesDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CCellPropertiesDlg::OnInitDialog()
{
    // Clearing and filling the lists emits currentIndexChanged; without this flag those signals
    // would overwrite the codes in m_cell before they are read.
    m_bFilling = true;
    m_comboEffect->clear();
    for (int index : EffectListIndexes(m_bShapeEffects != 0))
        m_comboEffect->addItem(EffectCodes[index].label());

    m_editFile->setEnabled(!m_bMultiple);
    m_editFile->setText(m_bMultiple ? QString() : m_cell.m_strFile);

    bool ok = false;
    // Stored text such as "0005" becomes 5 and is shown without the zeros; empty or unreadable
    // text becomes 0.
    m_nSeconds = m_cell.m_strTime.trimmed().toInt(&ok);
    if (!ok)
        m_nSeconds = 0;

    if (m_bSameAnimation) {
        SelectCurrentAnimation();
    } else {
        // Cells with different effects show no choice at all, and the direction list stays
        // disabled until an effect is picked.
        m_comboEffect->setCurrentIndex(-1);
        m_comboDirection->clear();
        m_comboDirection->setEnabled(false);
    }

    if (m_bSameTiming) {
        const bool manual = m_cell.m_strMode == kManual;
        (manual ? m_radioManual : m_radioAuto)->setChecked(true);
        m_editSeconds->setReadOnly(manual);
    } else {
        // Radio buttons of one group refuse to be all unchecked unless told.
        m_radioManual->setAutoExclusive(false);
        m_radioAuto->setAutoExclusive(false);
        m_radioManual->setChecked(false);
        m_radioAuto->setChecked(false);
        m_radioManual->setAutoExclusive(true);
        m_radioAuto->setAutoExclusive(true);
        // With mixed timing neither mode is chosen, so the seconds stay locked until the user
        // clicks automatic.
        m_editSeconds->setReadOnly(true);
    }
    m_editSeconds->setText(QString::number(m_nSeconds));
    m_bFilling = false;
}

// Translates a position in the effect list into an index of EffectCodes; the two differ because
// the list may leave effects out. No selection (-1) or a position past the end gives index 0.
int CCellPropertiesDlg::effectAt(int position) const
{
    const QList<int> indexes = EffectListIndexes(m_bShapeEffects != 0);
    return position >= 0 && position < indexes.size() ? indexes.at(position) : 0;
}

// Needs m_bFilling set: otherwise selecting the effect would run OnEffectChange, which replaces
// the cell's direction before it is looked up below.
void CCellPropertiesDlg::SelectCurrentAnimation()
{
    const QList<int> indexes = EffectListIndexes(m_bShapeEffects != 0);
    const int index = EffectCodeIndex(m_cell.m_strEffect);
    // An effect this list does not offer (a shape effect on a cell) lands on "random", the
    // last entry.
    int position = index < 0 ? 0 : int(indexes.indexOf(index));
    if (position < 0)
        position = int(indexes.size()) - 1;
    // With list indexes 0, 1 and 5, effect 5 is position 2; effect 7 is not offered and also lands
    // on 2, the last. A code missing from the table altogether takes position 0.
    m_comboEffect->setCurrentIndex(position);
    FillDirections();

    const DirectionRange range = EffectDirections(EffectCodes[effectAt(position)].text());
    // FillDirections has selected the first direction, so the cell's own is searched for
    // afterwards. A direction the effect does not have leaves the offset at 0.
    int offset = 0;
    for (int k = 0; k < range.count; ++k) {
        if (m_cell.m_strDirection == DirectionCodes[range.first + k].text()) {
            offset = k;
            break;
        }
    }
    if (!range.isEmpty())
        m_comboDirection->setCurrentIndex(offset);
}

void CCellPropertiesDlg::FillDirections()
{
    // The earlier value is put back at the end, because OnInitDialog reaches this with the flag
    // already set and still needs it, while OnEffectChange comes with it clear.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_comboDirection->clear();
    const DirectionRange range = EffectDirections(EffectCodes[effectAt(m_comboEffect->currentIndex())].text());
    for (int k = 0; k < range.count; ++k)
        m_comboDirection->addItem(DirectionCodes[range.first + k].label());
    if (!range.isEmpty())
        m_comboDirection->setCurrentIndex(0);
    m_comboDirection->setEnabled(!range.isEmpty());
    m_bFilling = filling;
}

void CCellPropertiesDlg::OnEffectChange()
{
    if (m_bFilling)
        return;
    FillDirections();
    UpdateAnimationCodes();
}

void CCellPropertiesDlg::UpdateAnimationCodes()
{
    const QString effect = EffectCodes[effectAt(m_comboEffect->currentIndex())].text();
    const DirectionRange range = EffectDirections(effect);
    m_cell.m_strEffect = effect;
    if (range.isEmpty()) {
        m_cell.m_strDirection = QStringLiteral("NONE");
    } else {
        // A list without a selection gives -1, which is raised to 0. With range.first 8 and
        // position 2 the code is entry 10 of DirectionCodes. Empty ranges are handled above, as
        // count - 1 would be no valid upper bound.
        const int position = qBound(0, m_comboDirection->currentIndex(), range.count - 1);
        m_cell.m_strDirection = DirectionCodes[range.first + position].text();
    }
    m_bAnimationChanged = 1;
}

void CCellPropertiesDlg::OnManual()
{
    m_cell.m_strMode = kManual;
    m_editSeconds->setReadOnly(true);
    m_bTimingChanged = 1;
}

void CCellPropertiesDlg::OnAuto()
{
    m_cell.m_strMode = kAuto;
    m_editSeconds->setReadOnly(false);
    m_bTimingChanged = 1;
}

// The seconds are checked in manual mode too, where the field is read-only but keeps its number.
// After a message the dialog stays open with the text selected for retyping.
void CCellPropertiesDlg::accept()
{
    bool ok = false;
    const int seconds = m_editSeconds->text().trimmed().toInt(&ok);
    if (!ok) {
        AppServices::WarningBoxId(kNotIntegerId);
    } else if (seconds < 0 || seconds > kMaxSeconds) {
        AppServices::Ask(StringTable::text(kOutOfRangeId).arg(0).arg(kMaxSeconds), QMessageBox::Ok,
                         QMessageBox::Warning, QMessageBox::NoButton, kOutOfRangeId);
    } else {
        m_nSeconds = seconds;
        // Pads to four digits with zeros, so 5 is stored as "0005". This happens on every
        // successful OK, even when the timing was not edited.
        m_cell.m_strTime = QStringLiteral("%1").arg(seconds, 4, 10, QLatin1Char('0'));
        QDialog::accept();
        return;
    }
    m_editSeconds->setFocus();
    m_editSeconds->selectAll();
}

bool CCellPropertiesDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The letters of the two list labels alone would otherwise move the focus like their
    // mnemonics; with Alt they still do.
    if (event->type() == QEvent::KeyPress) {
        // Returning true swallows the key before the focused control sees it. Only the bare
        // letters are caught; with Shift or another modifier they pass through.
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_E || key->key() == Qt::Key_W) && key->modifiers() == Qt::NoModifier)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
