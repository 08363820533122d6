#include "messageboxservice.h"

#include <QApplication>

namespace {
MessageBoxService *g_service = nullptr;
}

MessageBoxService *MessageBoxService::instance()
{
    static WidgetMessageBoxService widgets;
    return g_service ? g_service : &widgets;
}

void MessageBoxService::setInstance(MessageBoxService *service)
{
    g_service = service;
}

QMessageBox::StandardButton WidgetMessageBoxService::show(const Request &request)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                               : QMessageBox::Cancel;
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.owner);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
