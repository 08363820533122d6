#include "myview.h"

CmyView::CmyView(CQVX2Doc *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
{
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

void CmyView::OnInitialUpdate()
{
}

bool CmyView::onCommand(int)
{
    return false;
}

bool CmyView::onUpdateCommand(int, CommandState &)
{
    return false;
}
