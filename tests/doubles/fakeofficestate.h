#pragma once

// The scripted program's state, shared by FakeOffice and every handle it gives out.

#include "automation.h"
#include "fakedeck.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <memory>

namespace automation {

struct FakeShapeNode
{
    FakeShape data;
    QString label;                       // "<slide>/<shape>"
};

struct FakeEffectNode
{
    FakeEffect data;
    QString label;
};

// A slide, or the master (isMaster).
struct FakePageNode
{
    FakeSlide data;                      // its shapes and effects live in the lists below
    bool isMaster = false;
    bool deleted = false;
    QList<std::shared_ptr<FakeShapeNode>> shapes;
    QList<std::shared_ptr<FakeEffectNode>> effects;
    QString label() const { return isMaster ? QStringLiteral("master") : data.name; }
};

struct FakeDeckNode
{
    FakeDeck settings;                   // slides, master shapes and effects live below
    QList<std::shared_ptr<FakePageNode>> slides;
    std::shared_ptr<FakePageNode> master;
};

struct FakeShowEvent
{
    enum Kind { NextSlide, NextBuild, End } kind;
    std::shared_ptr<FakePageNode> page;
    int step = 0;
};

struct FakeOfficeState
{
    // script
    QMap<QString, FakeDeck> registered;
    QString version = QString::fromLatin1(kVersionNewer);
    QString build = QStringLiteral("1000");
    int openPresentations = 0;
    QSize screen{1280, 1024};
    int logPixels = 96;

    // failures
    bool startFails = false;
    QMap<QString, int> failures;         // member -> calls that still succeed
    int loseAfter = -1;
    int endAfter = -1;
    bool windowMissing = false;

    // record
    QStringList calls;
    QStringList events;
    int created = 0;
    bool quit = false;
    bool lost = false;

    // the working copy and its show
    std::shared_ptr<FakeDeckNode> deck;
    QMap<int, ApplicationEvents *> sinks;
    int nextCookie = 1;
    bool showRunning = false;
    bool delivering = false;             // inside a sink's handler
    QList<FakeShowEvent> pending;
    int delivered = 0;
    std::shared_ptr<FakePageNode> shownPage;
    QList<int> drawnSteps;
    QRectF windowPoints;

    // Every call passes here first: a lost or quit program and a scripted failure throw.
    void enter(const char *cls, const QString &label, const char *method);
    // For the calls that report failure by their result: true when this call must fail.
    bool shouldFail(const char *cls, const QString &label, const char *method);
    void log(const QString &entry) { calls << entry; }

    int buildsOf(const FakePageNode &page) const;
    std::shared_ptr<FakeDeckNode> requireDeck() const;
};

// A new Application handle on `state`.
ApplicationPtr makeFakeApplication(const std::shared_ptr<FakeOfficeState> &state);

} // namespace automation
