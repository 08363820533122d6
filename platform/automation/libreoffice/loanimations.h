#pragma once

// Reading and editing a slide's animation tree (timing root > main sequence > click groups >
// after-previous groups > effect nodes), as the office stores it.

#include <com/sun/star/animations/XAnimationNode.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <map>
#include <set>
#include <vector>

namespace automation::lo {

using ::rtl::OUString;

struct EffectNode
{
    css::uno::Reference<css::animations::XAnimationNode> node;
    int clickGroup = 0;          // 1-based position of its group in the main sequence
    int nodeType = 0;            // 1 on click, 2 with previous, 3 after previous
    css::uno::Reference<css::uno::XInterface> shape;   // animated shape (normalised)
    bool paragraph = false;      // targets one paragraph of the shape
    QString presetId;
    QString presetSubType;
    int presetClass = 0;         // 1 entrance, 2 exit, 3 emphasis, ...
    int iterateType = -1;        // text unit of an iterated effect; -1 when not iterated
    // What of a whole shape the effect animates (ShapeAnimationSubType: the whole of it,
    // its background, its text); -1 for a paragraph's effect, or when not read.
    int subItem = -1;
};

css::uno::Reference<css::animations::XAnimationNode> mainSequenceOf(
    const css::uno::Reference<css::drawing::XDrawPage> &page);

using EffectNodeSet = std::set<css::uno::Reference<css::animations::XAnimationNode>>;

// What nodes of the tree say of themselves (whether they are effects, their preset and their
// target), by node. A node keeps these until it is edited through the API: the office's own
// rewrites of a tree move nodes and make new ones but leave a node's own data alone. So a
// reader can keep them and ask a node once, where reading them takes most of the calls into
// the office that a read of a tree makes. Whoever edits a node forgets it here.
class NodeFacts
{
public:
    // The facts of `node` (clickGroup left 0); null when it is no effect node.
    const EffectNode *of(const css::uno::Reference<css::animations::XAnimationNode> &node);
    void forget(const css::uno::Reference<css::animations::XAnimationNode> &node);
    void clear() { m_known.clear(); }

private:
    struct Known
    {
        bool effect = false;
        EffectNode facts;
    };
    // The bridge gives one proxy per remote node as long as one is held (the entries hold
    // theirs), so the proxy's address identifies the node without asking the office.
    std::map<const void *, Known> m_known;
};

// Every effect of the page's main sequence, in playing order, leaving out the nodes in
// `removed`; a click group whose effects are all left out counts as gone. With `facts`, what
// is known of a node is taken from there and what is read is kept there.
std::vector<EffectNode> effectsOf(const css::uno::Reference<css::drawing::XDrawPage> &page,
                                  const EffectNodeSet &removed = {}, NodeFacts *facts = nullptr);

// `effects` (as effectsOf read them) without the nodes in `removed`, numbered as effectsOf
// would number them once those nodes were gone.
std::vector<EffectNode> withoutRemoved(const std::vector<EffectNode> &effects, const EffectNodeSet &removed);

// Effects of one shape, in playing order.
std::vector<EffectNode> effectsOfShape(const css::uno::Reference<css::drawing::XDrawPage> &page,
                                       const css::uno::Reference<css::uno::XInterface> &shape,
                                       const EffectNodeSet &removed = {});

// Reads the page's effects until two reads in a row agree: the office rewrites a slide's
// whole tree on its own loop after an edit through its shape properties, and a read that
// meets such a rewrite half-way sees groups missing. `firstRead`, when given, is a read (by
// effectsOf, nothing left out) just made, taken as the first.
std::vector<EffectNode> settledEffectsOf(const css::uno::Reference<css::drawing::XDrawPage> &page,
                                         const EffectNodeSet &removed = {}, NodeFacts *facts = nullptr,
                                         const std::vector<EffectNode> *firstRead = nullptr);

// Makes an effect that animates one paragraph animate the whole shape instead.
void targetWholeShape(const css::uno::Reference<css::animations::XAnimationNode> &node);

// Removes an effect node, and the groups it leaves empty.
void removeEffectNode(const css::uno::Reference<css::animations::XAnimationNode> &node);

// The node after `node` in its parent; null for the last one.
css::uno::Reference<css::animations::XAnimationNode> nextSiblingOf(
    const css::uno::Reference<css::animations::XAnimationNode> &node);

// Replaces the node-type user data of an effect node.
void setNodeType(const css::uno::Reference<css::animations::XAnimationNode> &node, int type);

// The node-type user data of a node (1 on click, 2 with previous, 3 after previous,
// 4 main sequence, ...); 0 when there is none.
int nodeTypeOf(const css::uno::Reference<css::animations::XAnimationNode> &node);

// Regroups the page's main sequence so that each animated shape starts on a step of its own:
// builds that start with the slide, follow the one before by themselves or run together
// with another shape's get a click group each (in playing order). An effect plays as soon as
// its step starts: a delay before it is dropped. A shape plays its first build only: its
// later ones are dropped, and so is an exit that would end its own step.
// Returns false when every shape already had its own step at once and nothing was changed.
bool giveEachShapeItsStep(const css::uno::Reference<css::drawing::XDrawPage> &page,
                          const css::uno::Reference<css::uno::XComponentContext> &context);

} // namespace automation::lo
