#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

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

    // `text` marked so that a message box never breaks it across lines (a path inside a
    // question, say): its blanks become no-break spaces and a word joiner stands between
    // every two characters. Both are invisible when drawn.
    static QString KeepTogether(const QString &text);
    // The text as a box draws it: a line starts at its first character, never with blanks.
    static QString DisplayText(const QString &text);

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
    // The box `show` runs, not yet shown.
    static std::unique_ptr<QMessageBox> build(const Request &request);
};
