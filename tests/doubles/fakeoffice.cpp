/*
 * Drives a simulated presentation program for tests through one shared state object. The setters
 * write a script into that state, application handles made by the installed backend work on the
 * same state, and the getters read back what happened. enter() is the gate that turns a lost
 * program, a quit program or a scripted failure into an exception, while shouldFail() alone serves
 * calls that report failure by their result. The static picture functions use no state, so a test
 * can compute expected frames by itself.
 */
#include "fakeoffice.h"

#include "fakeofficestate.h"

#include <QColor>
#include <QPainter>

namespace automation {

// ---- state ----

void FakeOfficeState::enter(const char *cls, const QString &label, const char *method)
{
    // Loss is tested before quit, so a program that is both reports ApplicationLostError. Neither
    // case uses up a scripted failure count.
    if (lost)
        throw ApplicationLostError(QStringLiteral("The presentation program is gone."));
    if (quit)
        throw AutomationError(AutomationError::Failed, QStringLiteral("The presentation program has quit."));
    if (shouldFail(cls, label, method))
        throw AutomationError(AutomationError::Failed,
                              QStringLiteral("%1.%2 failed.").arg(QLatin1String(cls), QLatin1String(method)));
}

bool FakeOfficeState::shouldFail(const char *cls, const QString &label, const char *method)
{
    // The class-wide key is looked up before the labelled one, and a call matching both lowers
    // both counts unless the first already fails it.
    const QString keys[] = {
        QStringLiteral("%1.%2").arg(QLatin1String(cls), QLatin1String(method)),
        QStringLiteral("%1[%2].%3").arg(QLatin1String(cls), label, QLatin1String(method)),
    };
    for (const QString &key : keys) {
        auto found = failures.find(key);
        if (found == failures.end())
            continue;
        // A count of 0 stays in the map, so the failure is permanent until cleared or replaced.
        // With a skip of 2, two calls lower it 2 to 1 to 0 and the third and later ones fail.
        if (found.value() == 0)
            return true;
        --found.value();
    }
    return false;
}

int FakeOfficeState::buildsOf(const FakePageNode &page) const
{
    // A non-negative builds value overrides counting, so 0 forces a page without steps even if its
    // shapes animate.
    if (page.data.builds >= 0)
        return page.data.builds;
    int builds = 0;
    for (const auto &shape : page.shapes) {
        if (shape->data.animate == kTrue)
            ++builds;
    }
    // Animated master shapes add steps to the page's own, except placeholders.
    if (deck && deck->master) {
        for (const auto &shape : deck->master->shapes) {
            if (shape->data.animate == kTrue && shape->data.type != kShapeTypePlaceholder)
                ++builds;
        }
    }
    return builds;
}

std::shared_ptr<FakeDeckNode> FakeOfficeState::requireDeck() const
{
    if (!deck)
        throw AutomationError(AutomationError::Failed, QStringLiteral("No presentation is open."));
    return deck;
}

// ---- controller ----

FakeOffice::FakeOffice()
    : m_state(std::make_shared<FakeOfficeState>())
    , m_backend([state = m_state]() -> ApplicationPtr {
        // The lambda holds its own shared pointer to the state, not this object. A failed start
        // leaves the flags and the created count untouched.
        if (state->startFails)
            throw AutomationError(AutomationError::StartFailed, QStringLiteral("The program cannot start."));
        // Starting again revives the shared state, so quitCalled() returns to false, while the
        // open deck and scripted failures remain.
        state->quit = false;
        state->lost = false;
        ++state->created;
        return makeFakeApplication(state);
    })
{
}

FakeOffice::~FakeOffice() = default;

void FakeOffice::addPresentation(const QString &path, const FakeDeck &deck)
{
    m_state->registered.insert(path, deck);
}

void FakeOffice::setVersion(const QString &version)
{
    m_state->version = version;
}

void FakeOffice::setBuild(const QString &build)
{
    m_state->build = build;
}

void FakeOffice::setOpenPresentations(int count)
{
    m_state->openPresentations = count;
}

void FakeOffice::setScreen(const QSize &size, int logPixels)
{
    m_state->screen = size;
    m_state->logPixels = logPixels;
}

void FakeOffice::setStartFails(bool fails)
{
    m_state->startFails = fails;
}

void FakeOffice::failCall(const QString &member, int skip)
{
    // Clamping matters because a negative count would only move further from 0 and never fail. A
    // repeated member replaces its earlier count.
    m_state->failures.insert(member, qMax(0, skip));
}

void FakeOffice::clearFailures()
{
    // The start failure flag is not reset here; it changes only through setStartFails().
    m_state->failures.clear();
    m_state->loseAfter = -1;
    m_state->endAfter = -1;
    m_state->windowMissing = false;
}

void FakeOffice::loseAfterEvents(int events)
{
    m_state->loseAfter = events;
}

void FakeOffice::endShowAfterEvents(int events)
{
    m_state->endAfter = events;
}

void FakeOffice::setShowWindowMissing(bool missing)
{
    m_state->windowMissing = missing;
}

QStringList FakeOffice::calls() const
{
    return m_state->calls;
}

void FakeOffice::clearCalls()
{
    m_state->calls.clear();
}

QStringList FakeOffice::events() const
{
    return m_state->events;
}

int FakeOffice::applicationsCreated() const
{
    return m_state->created;
}

bool FakeOffice::quitCalled() const
{
    return m_state->quit;
}

bool FakeOffice::showRunning() const
{
    return m_state->showRunning;
}

FakeDeck FakeOffice::workingCopy() const
{
    if (!m_state->deck)
        return FakeDeck();
    const FakeDeckNode &node = *m_state->deck;
    // The loops append to this copy, so settings must hold no slides or master objects of its own,
    // or they would appear twice.
    FakeDeck deck = node.settings;
    for (const auto &page : node.slides) {
        FakeSlide slide = page->data;
        for (const auto &shape : page->shapes)
            slide.shapes << shape->data;
        for (const auto &effect : page->effects)
            slide.effects << effect->data;
        deck.slides << slide;
    }
    for (const auto &shape : node.master->shapes)
        deck.masterShapes << shape->data;
    for (const auto &effect : node.master->effects)
        deck.masterEffects << effect->data;
    return deck;
}

QRectF FakeOffice::showWindowPoints() const
{
    return m_state->windowPoints;
}

// ---- pictures ----

QImage FakeOffice::slidePicture(int slideId, const QList<int> &drawnSteps, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    // An empty size gives a null image, which QPainter cannot paint on.
    if (picture.isNull())
        return picture;
    // Backgrounds are muted and steps saturated, so no step ever matches the slide under it.
    picture.fill(QColor::fromHsv((slideId * 47) % 360, 90, 180));
    QPainter painter(&picture);
    for (int step : drawnSteps)
        painter.fillRect(buildRect(step, size), QColor::fromHsv((step * 67 + slideId * 13) % 360, 255, 255));
    return picture;
}

QRect FakeOffice::buildRect(int step, const QSize &size)
{
    // An 8 x 8 grid of cells, one per step; past 64 steps the cells repeat in other colours.
    const int cell = (step - 1) % 64;
    // For 1280 x 1024 a cell is 160 x 128. Step 10 is cell 9, column 1 and row 1, giving an 80 x
    // 64 rectangle at (200, 160).
    const int cellWidth = qMax(1, size.width() / 8);
    const int cellHeight = qMax(1, size.height() / 8);
    return QRect((cell % 8) * cellWidth + cellWidth / 4, (cell / 8) * cellHeight + cellHeight / 4,
                 qMax(1, cellWidth / 2), qMax(1, cellHeight / 2));
}

} // namespace automation
