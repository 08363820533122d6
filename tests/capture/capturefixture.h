#pragma once

// Small decks and helpers shared by the capture tests.

#include "capsettings.h"
#include "convertprogress.h"
#include "fakedeck.h"

#include <QApplication>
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

} // namespace capturefixture
