#pragma once

// Small decks and helpers shared by the capture tests.

#include "capsettings.h"
#include "convertprogress.h"
#include "fakedeck.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace capturefixture {

// Progress that records its phase texts and asks to stop at the n-th cancel check.
class ScriptedProgress : public IConvertProgress
{
public:
    int cancelAtCheck = -1;
    int checks = 0;
    QStringList phases;
    void SetStatusText(const QString &text) override { phases << text; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool IsCancelled() override { return ++checks == cancelAtCheck; }
    void Hide() override {}
    void BeginShow(int, int) override {}
    void ShowCapture(int, int, int, int, const QImage &) override {}
};

inline automation::FakeShape animatedShape(const QString &name, int effect, int order)
{
    automation::FakeShape shape;
    shape.name = name;
    shape.animate = automation::kTrue;
    shape.entryEffect = effect;
    shape.animationOrder = order;
    return shape;
}

inline automation::FakeSlide slide(const QString &name, int transition = automation::kEffectCut)
{
    automation::FakeSlide s;
    s.name = name;
    s.transition = transition;
    return s;
}

// Starts every test from the defaults, with the output choice switched off unless asked.
inline void resetSettings(bool showChoice = false)
{
    QSettings settings(QStringLiteral("Talur"), QStringLiteral("QVX ShowWeaver2"));
    settings.remove(QStringLiteral("CapSettings"));
    settings.sync();
    if (!showChoice)
        CCapSettings::WriteCapSetting(CCapSettings::kIsDispAlert, 0);
}

// Runs `act` on the next modal dialog that opens (checked every few milliseconds).
inline void onNextModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

inline QString numbered(const char *prefix, int number, const char *extension)
{
    return QStringLiteral("%1%2%3")
        .arg(QLatin1String(prefix))
        .arg(number, 3, 10, QLatin1Char('0'))
        .arg(QLatin1String(extension));
}

// The data rows of a scenario file (between "[Data]" and "[/Data]"), or an empty list when
// the file is not a complete scenario.
inline QStringList dataRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
    const int begin = lines.indexOf(QStringLiteral("[Data]"));
    const int end = lines.indexOf(QStringLiteral("[/Data]"));
    if (begin < 0 || end < begin)
        return {};
    return lines.mid(begin + 1, end - begin - 1);
}

// Closes every message box the library shows while it lives, keeping their texts: the call
// only returns once its failure report was acknowledged.
class MessageCloser
{
public:
    QStringList texts;
    MessageCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->close();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace capturefixture
