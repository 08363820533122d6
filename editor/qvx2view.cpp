#include "qvx2view.h"

#include <QPalette>

CQVX2View::CQVX2View(CQVX2Doc *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumHeight(20);
}

void CQVX2View::OnInitialUpdate()
{
    update();
}

void CQVX2View::SetThumbnailSize(int)
{
}

QList<CCellRecord> CQVX2View::ScenarioRows() const
{
    return {};
}

int CQVX2View::CleanScenarioFolder()
{
    // Without the cells nothing is known to be unreferenced, so nothing is removed.
    return 0;
}

bool CQVX2View::onCommand(int)
{
    return false;
}

bool CQVX2View::onUpdateCommand(int, CommandState &)
{
    return false;
}
