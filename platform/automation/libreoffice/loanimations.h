#pragma once

// Reading and editing a slide's animation tree (timing root > main sequence > click groups >
// after-previous groups > effect nodes), as the office stores it.

#include <com/sun/star/animations/XAnimationNode.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>

#include <QString>

#include <vector>

namespace automation::lo {

using ::rtl::OUString;

struct EffectNode
{
    css::uno::Reference<css::animations::XAnimationNode> node;
    int clickGroup = 0;          // 1-based position of its group in the main sequence
    css::uno::Reference<css::uno::XInterface> shape;   // animated shape (normalised)
    bool paragraph = false;      // targets one paragraph of the shape
    QString presetId;
    QString presetSubType;
    int presetClass = 0;         // 1 entrance, 2 exit, 3 emphasis, ...
    int iterateType = -1;        // text unit of an iterated effect; -1 when not iterated
};

css::uno::Reference<css::animations::XAnimationNode> mainSequenceOf(
    const css::uno::Reference<css::drawing::XDrawPage> &page);

// Every effect of the page's main sequence, in playing order.
std::vector<EffectNode> effectsOf(const css::uno::Reference<css::drawing::XDrawPage> &page);

// Effects of one shape, in playing order.
std::vector<EffectNode> effectsOfShape(const css::uno::Reference<css::drawing::XDrawPage> &page,
                                       const css::uno::Reference<css::uno::XInterface> &shape);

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

} // namespace automation::lo
