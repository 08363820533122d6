/*
 * Builds a fixed-size box with an icon beside two lines of text and an OK button that closes it;
 * the version line comes from a static method, so it can be had without a dialog.
 */
#include "aboutdlg.h"

#include "menuresource.h"
#include "messageids.h"
#include "stringtable.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(StringTable::text(MessageId::kAboutTitle));
    auto *icon = new QLabel(this);
    // An image that cannot be loaded gives a null pixmap, leaving the label blank without an
    // error.
    icon->setPixmap(QPixmap(MenuResource::resolve(QStringLiteral("images/qvx2.png"))));
    auto *text = new QVBoxLayout;
    text->addWidget(new QLabel(versionLine(), this));
    text->addWidget(new QLabel(QStringLiteral("Copyright (C) Talur"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addLayout(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::versionLine()
{
    // QVX_VERSION has to be a string literal, because QStringLiteral works on literals at compile
    // time.
    return QStringLiteral("Quovia Show Weaver2 Version %1").arg(QStringLiteral(QVX_VERSION));
}
