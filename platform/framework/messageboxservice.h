#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through the current service, so that tests can
// record what would have been shown (and answer it) instead of opening a window.
class MessageBoxService
{
public:
    struct Request
    {
        int stringId = -1; // the text's id in the string table, -1 when the text is composed
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QWidget *owner = nullptr;
    };

    virtual ~MessageBoxService() = default;
    virtual QMessageBox::StandardButton show(const Request &request) = 0;

    // The service in use; a window-showing one unless a test installed its own.
    static MessageBoxService *instance();
    // Installs a service (not owned); nullptr restores the window-showing one.
    static void setInstance(MessageBoxService *service);
};

// Shows real modal message boxes.
class WidgetMessageBoxService : public MessageBoxService
{
public:
    QMessageBox::StandardButton show(const Request &request) override;
};
