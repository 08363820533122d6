/*
 * Lays out and runs the dialog that settles the output aspect before a capture. The constructor
 * builds the controls and sizes them to their texts; the caller then sets the public fields, and
 * DoModal copies them into the controls before showing the dialog. The radio slots keep m_nAspect
 * current while the dialog is open, and OnOK may ask for confirmation before it accepts. The
 * results are read from the same fields afterwards.
 */
#include "convertinfodlg.h"

#include "capturestrings.h"
#include "dialogunits.h"
#include "messageboxservice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kDialog = 7009;

// Where the controls stand, in dialog units; the Spanish texts need a wider dialog.
struct InfoLayout
{
    QSize size;
    QRect intro, ok, cancel, group, projector, xga, wxga, stopHint, showAgain;
};

const InfoLayout &layoutFor(ObjectModel model)
{
    static const InfoLayout italian{
        {233, 145},          {7, 7, 219, 20},   {60, 124, 50, 14}, {123, 124, 50, 14},
        {7, 30, 219, 50},    {22, 45, 161, 8},  {22, 60, 72, 10},  {110, 60, 85, 10},
        {7, 87, 219, 30},    {37, 110, 187, 10}};
    static const InfoLayout spanish{
        {245, 147},          {7, 7, 231, 20},   {66, 126, 50, 14}, {129, 126, 50, 14},
        {7, 30, 231, 50},    {22, 45, 161, 8},  {22, 60, 72, 10},  {110, 60, 85, 10},
        {7, 87, 231, 30},    {103, 112, 132, 10}};
    return model == ObjectModel::Newer ? italian : spanish;
}

} // namespace

CConvertInfoDlg::CConvertInfoDlg(ObjectModel model, QWidget *parent)
    : QDialog(parent), m_model(model)
{
    // Builds the string id from dialog and control: control 9001 gives 7009 x 10000 + 9001 =
    // 70099001.
    auto text = [model](int control) {
        return CCaptureStrings::text(model, CCaptureStrings::dialogText(kDialog, control));
    };
    const InfoLayout &at = layoutFor(model);
    setWindowTitle(text(0));

    m_intro = new QLabel(text(CCaptureStrings::kUnnumbered), this);
    m_intro->setWordWrap(true);
    m_intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_group = new QGroupBox(text(9004), this);
    m_projector = new QLabel(text(9003), this);
    m_xga = new QRadioButton(text(9000), this);
    m_wxga = new QRadioButton(text(9001), this);
    m_stopHint = new QLabel(text(9002), this);
    m_stopHint->setWordWrap(true);
    m_stopHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_showAgain = new QCheckBox(text(7000), this);
    m_ok = new QPushButton(text(1), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(text(2), this);

    auto *aspects = new QButtonGroup(this);
    aspects->addButton(m_xga);
    aspects->addButton(m_wxga);

    // Runs once for each trial size, so it must set every control's geometry afresh from the units
    // it is given.
    auto place = [&](const DialogUnits &du) {
        setFixedSize(du.x(at.size.width()), du.y(at.size.height()));
        const std::pair<QWidget *, QRect> controls[] = {
            {m_intro, at.intro},   {m_ok, at.ok},          {m_cancel, at.cancel},
            {m_group, at.group},   {m_projector, at.projector},
            {m_xga, at.xga},       {m_wxga, at.wxga},      {m_stopHint, at.stopHint},
            {m_showAgain, at.showAgain}};
        for (const auto &[control, r] : controls)
            control->setGeometry(du.rect(r.x(), r.y(), r.width(), r.height()));
    };
    // The design's proportions hold for its own font; with a wider or taller one the whole
    // dialog grows evenly until every text shows in full. Wider first: wrapped texts need
    // fewer lines then.
    const QList<QWidget *> texts{m_intro, m_ok,   m_cancel,   m_projector,
                                 m_xga,   m_wxga, m_stopHint, m_showAgain};
    // stretchToShow measures the controls as they stand, so each stretch needs the place() before
    // it. The height is measured only after the final width is in force.
    DialogUnits du(this);
    place(du);
    du = du.stretched(DialogUnits::stretchToShow(texts).width(), 1);
    place(du);
    du = du.stretched(1, DialogUnits::stretchToShow(texts).height());
    place(du);
    // The group box is drawn behind the controls that sit on it.
    m_group->lower();

    connect(m_xga, &QRadioButton::clicked, this, &CConvertInfoDlg::OnXga);
    connect(m_wxga, &QRadioButton::clicked, this, &CConvertInfoDlg::OnWxga);
    connect(m_ok, &QPushButton::clicked, this, &CConvertInfoDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the incoming aspect into one of two modes: 99 offers both radios with XGA preselected,
// anything else fixes the choice and disables the other radio. It expects the geometry the
// constructor left, since the gap is closed by relative moves.
void CConvertInfoDlg::OnInitDialog()
{
    m_showAgain->setChecked(m_bShowAgain != 0);
    if (m_nAspect == 99) {
        m_bChooseMode = 1;
        // From here on 99 is gone from the field, even if the user cancels, so a caller has to go
        // by DoModal's result and not by m_nAspect.
        m_nAspect = 0;
        m_showAgain->hide();
    } else {
        // With aspect 1 the XGA radio is disabled and WXGA checked; with 0 it is the other way
        // round.
        m_bChooseMode = 0;
        m_projector->hide();
        (m_nAspect == 0 ? m_wxga : m_xga)->setEnabled(false);
        // The projector line is gone: close the gap it leaves by the check box's height.
        const int gap = m_showAgain->geometry().height();
        m_group->resize(m_group->width(), m_group->height() - gap);
        for (QWidget *w : {static_cast<QWidget *>(m_xga), static_cast<QWidget *>(m_wxga),
                           static_cast<QWidget *>(m_stopHint)})
            w->move(w->x(), w->y() - gap);
    }
    (m_nAspect == 1 ? m_wxga : m_xga)->setChecked(true);
}

int CConvertInfoDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

// Connected to clicked, which setChecked does not emit, so the preselection in OnInitDialog does
// not come through here.
void CConvertInfoDlg::OnXga()
{
    m_nAspect = 0;
}

void CConvertInfoDlg::OnWxga()
{
    m_nAspect = 1;
}

void CConvertInfoDlg::OnOK()
{
    // Only a freshly chosen WXGA is questioned, not one fixed by the caller. Any answer but Yes
    // returns to the open dialog with the selection unchanged.
    if (m_bChooseMode && m_nAspect == 1) {
        MessageBoxService::Request request;
        request.caption = CCaptureStrings::text(m_model, CCaptureStrings::kCaption);
        request.text = m_strQuestion;
        request.icon = QMessageBox::Question;
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.owner = this;
        if (MessageBoxService::instance()->show(request) != QMessageBox::Yes)
            return;
    }
    // Written only on acceptance, so cancelling keeps the caller's value. In choose mode the box
    // is hidden but still carries the state set on init.
    m_bShowAgain = m_showAgain->isChecked() ? 1 : 0;
    accept();
}
