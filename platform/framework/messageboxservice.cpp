/*
 * Decides who answers a message-box request and prepares its text. instance() hands out the
 * installed service or a built-in widget one, whose show() has build() make the box, with its text
 * passed through DisplayText(), and then runs it modally.
 */
#include "messageboxservice.h"

#include <QApplication>

namespace {
// Null selects the built-in service. An installed one must be taken out with setInstance() before
// it is destroyed.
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

QString MessageBoxService::KeepTogether(const QString &text)
{
    static const QChar noBreakSpace(0x00A0);
    static const QChar wordJoiner(0x2060);
    QString kept;
    kept.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character: nothing goes between its halves.
        if (i > 0 && !c.isLowSurrogate())
            kept += wordJoiner;
        // "a b" becomes a, joiner, no-break space, joiner, b: five characters from three.
        kept += c == u' ' ? noBreakSpace : c;
    }
    return kept;
}

QString MessageBoxService::DisplayText(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        qsizetype blanks = 0;
        // Only spaces and tabs are cut, so no-break spaces from KeepTogether() stay.
        while (blanks < line.size() && (line.at(blanks) == u' ' || line.at(blanks) == u'\t'))
            ++blanks;
        line.remove(0, blanks);
    }
    return lines.join(u'\n');
}

std::unique_ptr<QMessageBox> WidgetMessageBoxService::build(const Request &request)
{
    auto box = std::make_unique<QMessageBox>(request.icon, request.caption, DisplayText(request.text),
                                             request.buttons, request.owner);
    // Otherwise Qt guesses the format and could draw a name containing tags as rich text.
    box->setTextFormat(Qt::PlainText);
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    return box;
}

QMessageBox::StandardButton WidgetMessageBoxService::show(const Request &request)
{
    // Without a QApplication no widget can be made, so the request is answered unseen.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                               : QMessageBox::Cancel;
    const std::unique_ptr<QMessageBox> box = build(request);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}
