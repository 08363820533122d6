#pragma once

// Shared state of one backend application and the helpers every object uses. Only the
// backend's own sources include this (it pulls in the office's headers).

#include "automation.h"
#include "clock.h"
#include "libreofficebackend.h"
#include "loanimations.h"
#include "officeprocess.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <QHash>
#include <QLoggingCategory>
#include <QMap>

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

// Where the time of a call goes (office start, load, show start, each step, close), one
// "phase milliseconds" line each; off unless enabled ("qvx.office.timing.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcOfficeTiming)

namespace automation::lo {

OUString toOU(const QString &s);
QString fromOU(const OUString &s);

class ShowRunner;

// Identity of an object of the office, for IsSameObject.
class UnoIdentity
{
public:
    virtual ~UnoIdentity() = default;
    virtual css::uno::Reference<css::uno::XInterface> identity() const = 0;
};

bool sameUnoObject(const UnoIdentity *self, const Object &other);

// One opened working copy.
//
// Every call into the office is a round trip through its bridge, and the capture asks for
// the same facts of every slide and shape several times: what only this backend changes is
// read once and kept here.
struct Document
{
    css::uno::Reference<css::frame::XModel> model;
    QString copyPath;
    // The slides in their order, read when the document is opened; this backend adds none
    // and deletes them only through Slide.Delete, which takes them out here too.
    std::vector<css::uno::Reference<css::drawing::XDrawPage>> pages;
    // Slide identifiers stay with their slide while others are deleted.
    std::vector<std::pair<css::uno::Reference<css::drawing::XDrawPage>, int>> slideIds;
    int nextSlideId = 256;
    // Each page's (slide's or master's) shapes and master as first read: the backend adds and
    // removes no shape and changes no master.
    std::map<css::uno::Reference<css::uno::XInterface>, std::vector<css::uno::Reference<css::uno::XInterface>>> shapes;
    std::map<css::uno::Reference<css::uno::XInterface>, css::uno::Reference<css::drawing::XDrawPage>> masters;
    // The object model's kind of each shape read so far (it never changes).
    std::map<css::uno::Reference<css::uno::XInterface>, int> shapeTypes;
    // Values the object model stores that LibreOffice has no place for.
    std::map<css::uno::Reference<css::uno::XInterface>, int> afterEffects;
    // Each slide's effects as the office's tree holds them (the deleted ones below still in),
    // until this backend edits the slide's animations.
    std::map<css::uno::Reference<css::drawing::XDrawPage>, std::vector<EffectNode>> effectCache;
    // Pages whose tree this backend edited: the office rewrites such a tree on its own loop,
    // so they are read until two reads agree. An untouched page is read once.
    std::set<css::uno::Reference<css::drawing::XDrawPage>> rewrittenPages;
    // What the effect nodes read so far say of themselves (see NodeFacts): a tree read after
    // the office rewrote it asks only the new nodes.
    NodeFacts nodeFacts;
    // Entry effects written through the office's shape properties that its tree may not show
    // yet, by page, in the order written: see writeEntryEffect in loshapes.cpp.
    struct WrittenEffect
    {
        css::uno::Reference<css::uno::XInterface> shape;
        int number = 0;
    };
    std::map<css::uno::Reference<css::drawing::XDrawPage>, std::vector<WrittenEffect>> unsettledWrites;
    // Pages whose tree the office rewrote from its own model of the slide after such a write,
    // read since: their click groups stand as a rewrite of the office puts them.
    std::set<css::uno::Reference<css::drawing::XDrawPage>> rebuiltPages;
    // Effects deleted through the object model. They stay in the office's tree until the
    // show starts: the office keeps a model of its own beside the tree that follows a change
    // of the tree only later, on its loop, and an effect written through a shape's
    // properties in the meantime would rebuild the tree from that older model, bringing
    // deleted effects back or dropping the new one.
    EffectNodeSet removedEffects;
};

class Session : public std::enable_shared_from_this<Session>
{
public:
    // Takes `office` when it was started ahead (not yet connected), else makes its own.
    explicit Session(const BackendOptions &options, std::unique_ptr<OfficeProcess> office = nullptr);
    ~Session();

    bool newerModel() const { return m_options.version != QLatin1String(kVersionOlder); }
    const BackendOptions &options() const { return m_options; }
    OfficeProcess &office() { return *m_office; }

    // Runs `f` against the office: fails at once when the office is lost, watches the call,
    // and turns the office's exceptions into AutomationError (ApplicationLostError when the
    // office died or stalled).
    template <typename F>
    auto call(F &&f) -> decltype(f())
    {
        checkAlive();
        try {
            OfficeProcess::CallWatch watch(*m_office);
            return f();
        } catch (const css::lang::DisposedException &e) {
            translate(e, true);
        } catch (const css::uno::RuntimeException &e) {
            translate(e, true);
        } catch (const css::uno::Exception &e) {
            translate(e, false);
        }
    }
    void checkAlive();
    [[noreturn]] void translate(const css::uno::Exception &e, bool connectionMayBeGone);
    [[noreturn]] void memberNotFound(const char *member);

    std::vector<std::shared_ptr<Document>> documents;
    std::map<int, ApplicationEvents *> sinks;
    int nextCookie = 1;
    std::unique_ptr<ShowRunner> show;
    int openCounter = 0;

    void shutdown();
    // From the first load on, answers the boxes the office puts up by itself (past the
    // interaction handler) on the display nobody sees: see BoxAnswerer in loapplication.cpp.
    void answerOfficeBoxes();

private:
    BackendOptions m_options;
    std::unique_ptr<OfficeProcess> m_office;
    css::uno::Reference<css::uno::XInterface> m_toolkit;
    css::uno::Reference<css::uno::XInterface> m_boxAnswerer;
};

using SessionPtr = std::shared_ptr<Session>;
using DocumentPtr = std::shared_ptr<Document>;

// Object factories shared between the backend's sources.
PresentationPtr makePresentation(const SessionPtr &session, const DocumentPtr &doc);
SlidePtr makeSlide(const SessionPtr &session, const DocumentPtr &doc,
                   const css::uno::Reference<css::drawing::XDrawPage> &page);
ShapesPtr makeShapes(const SessionPtr &session, const DocumentPtr &doc,
                     const css::uno::Reference<css::drawing::XDrawPage> &page);
ShapePtr makeShape(const SessionPtr &session, const DocumentPtr &doc,
                   const css::uno::Reference<css::drawing::XDrawPage> &page,
                   const css::uno::Reference<css::uno::XInterface> &shape);
TimeLinePtr makeTimeLine(const SessionPtr &session, const DocumentPtr &doc,
                         const css::uno::Reference<css::drawing::XDrawPage> &page);
AnimationSettingsPtr makeAnimationSettings(const SessionPtr &session, const DocumentPtr &doc,
                                           const css::uno::Reference<css::drawing::XDrawPage> &page,
                                           const css::uno::Reference<css::uno::XInterface> &shape);

// The slide identifier of `page`, assigned on first sight.
int slideIdOf(Document &doc, const css::uno::Reference<css::drawing::XDrawPage> &page);

// The shapes of a slide or master, read once (see Document).
const std::vector<css::uno::Reference<css::uno::XInterface>> &shapesOf(
    Document &doc, const css::uno::Reference<css::drawing::XDrawPage> &page);

// This backend changed the animations of `page` (the office will rewrite its tree) or of
// every page: their effects are read afresh, and until they settle.
void animationsEdited(Document &doc, const css::uno::Reference<css::drawing::XDrawPage> &page);
void animationTreesChanged(Document &doc);

// Waits until the office's trees show every entry effect written so far (see
// writeEntryEffect in loshapes.cpp), and reads them afresh.
void settleWrittenEffects(Document &doc);

// Forgets what was kept of a deleted slide.
void forgetPage(Document &doc, const css::uno::Reference<css::drawing::XDrawPage> &page);

} // namespace automation::lo
