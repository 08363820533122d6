#include "loanimations.h"

#include <com/sun/star/animations/AnimationFill.hpp>
#include <com/sun/star/animations/AnimationNodeType.hpp>
#include <com/sun/star/animations/Event.hpp>
#include <com/sun/star/animations/EventTrigger.hpp>
#include <com/sun/star/animations/ParallelTimeContainer.hpp>
#include <com/sun/star/animations/XAnimate.hpp>
#include <com/sun/star/animations/XAnimationNodeSupplier.hpp>
#include <com/sun/star/animations/XIterateContainer.hpp>
#include <com/sun/star/animations/XTimeContainer.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/presentation/EffectNodeType.hpp>
#include <com/sun/star/presentation/EffectPresetClass.hpp>
#include <com/sun/star/presentation/ParagraphTarget.hpp>
#include <com/sun/star/presentation/ShapeAnimationSubType.hpp>

#include <algorithm>
#include <iterator>
#include <set>

using namespace css;

namespace automation::lo {

namespace {

// Calls `visit` with each child of `node` in turn until it returns false.
template <typename Visit>
void visitChildren(const uno::Reference<animations::XAnimationNode> &node, Visit &&visit)
{
    uno::Reference<container::XEnumerationAccess> access(node, uno::UNO_QUERY);
    if (!access.is())
        return;
    uno::Reference<container::XEnumeration> e = access->createEnumeration();
    if (!e.is())
        return;
    // One call per child: the end of the list is the enumeration's refusal, not a question
    // asked before each child.
    for (;;) {
        uno::Any next;
        try {
            next = e->nextElement();
        } catch (const container::NoSuchElementException &) {
            return;
        }
        uno::Reference<animations::XAnimationNode> child(next, uno::UNO_QUERY);
        if (child.is() && !visit(child))
            return;
    }
}

std::vector<uno::Reference<animations::XAnimationNode>> childrenOf(
    const uno::Reference<animations::XAnimationNode> &node)
{
    std::vector<uno::Reference<animations::XAnimationNode>> result;
    visitChildren(node, [&](const uno::Reference<animations::XAnimationNode> &child) {
        result.push_back(child);
        return true;
    });
    return result;
}

uno::Any valueOf(const uno::Sequence<beans::NamedValue> &data, const char *name)
{
    for (const beans::NamedValue &v : data)
        if (v.Name.equalsAscii(name))
            return v.Value;
    return {};
}

uno::Any userData(const uno::Reference<animations::XAnimationNode> &node, const char *name)
{
    return valueOf(node->getUserData(), name);
}

// A target is a shape or one paragraph of it.
bool readTarget(const uno::Any &target, EffectNode &effect)
{
    uno::Reference<uno::XInterface> shape;
    if (target >>= shape) {
        effect.shape.set(shape, uno::UNO_QUERY);
        return effect.shape.is();
    }
    presentation::ParagraphTarget paragraph;
    if (target >>= paragraph) {
        effect.shape.set(paragraph.Shape, uno::UNO_QUERY);
        effect.paragraph = true;
        return effect.shape.is();
    }
    return false;
}

// Whether `node`, an animate node, names a shape or paragraph; with `subItem`, also reads
// what part of a whole shape it animates (see EffectNode::subItem).
bool animateTarget(const uno::Reference<animations::XAnimationNode> &node, EffectNode &effect, bool subItem)
{
    uno::Reference<animations::XAnimate> animate(node, uno::UNO_QUERY);
    if (!animate.is() || !readTarget(animate->getTarget(), effect))
        return false;
    if (subItem && !effect.paragraph)
        effect.subItem = animate->getSubItem();
    return true;
}

void findTarget(const uno::Reference<animations::XAnimationNode> &node, EffectNode &effect, bool subItem = false)
{
    // The kind of node tells which of the node's interfaces name a target, where asking
    // for each in turn would take a call each.
    const sal_Int16 type = node->getType();
    if (type == animations::AnimationNodeType::ITERATE) {
        uno::Reference<animations::XIterateContainer> iterate(node, uno::UNO_QUERY);
        if (iterate.is()) {
            effect.iterateType = iterate->getIterateType();
            if (readTarget(iterate->getTarget(), effect)) {
                if (subItem && !effect.paragraph)
                    effect.subItem = iterate->getSubItem();
                return;
            }
        }
    } else if (type != animations::AnimationNodeType::PAR && type != animations::AnimationNodeType::SEQ) {
        animateTarget(node, effect, subItem);
        return;
    }
    // The children after the first that names a target are not asked. An effect's children
    // are mostly animate nodes: such a child is asked for its target straight away.
    visitChildren(node, [&](const uno::Reference<animations::XAnimationNode> &child) {
        if (!animateTarget(child, effect, subItem))
            findTarget(child, effect, subItem);
        return !effect.shape.is();
    });
}

// An effect node's own facts: its kind, preset and target (clickGroup left 0). False when
// the node is no effect (an after-effect, a node of another kind).
bool readEffectNode(const uno::Reference<animations::XAnimationNode> &node, EffectNode &effect)
{
    // One read of the node's user data for all that is taken from it.
    const uno::Sequence<beans::NamedValue> data = node->getUserData();
    sal_Int16 type = 0;
    valueOf(data, "node-type") >>= type;
    if (type < presentation::EffectNodeType::ON_CLICK || type > presentation::EffectNodeType::AFTER_PREVIOUS)
        return false;
    effect.node = node;
    effect.nodeType = type;
    OUString text;
    if (valueOf(data, "preset-id") >>= text)
        effect.presetId = QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
    text.clear();
    if (valueOf(data, "preset-sub-type") >>= text)
        effect.presetSubType = QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
    sal_Int16 presetClass = 0;
    valueOf(data, "preset-class") >>= presetClass;
    effect.presetClass = presetClass;
    findTarget(node, effect, true);
    return true;
}

bool beginsOnNext(const uno::Reference<animations::XAnimationNode> &group)
{
    animations::Event event;
    return (group->getBegin() >>= event) && event.Trigger == animations::EventTrigger::ON_NEXT;
}

uno::Reference<animations::XAnimationNode> newGroup(const uno::Reference<uno::XComponentContext> &context,
                                                   const uno::Any &begin)
{
    uno::Reference<animations::XAnimationNode> group(animations::ParallelTimeContainer::create(context),
                                                     uno::UNO_QUERY_THROW);
    group->setBegin(begin);
    group->setFill(animations::AnimationFill::HOLD);
    return group;
}

} // namespace

int nodeTypeOf(const uno::Reference<animations::XAnimationNode> &node)
{
    sal_Int16 type = 0;
    if (node.is())
        userData(node, "node-type") >>= type;
    return type;
}

uno::Reference<animations::XAnimationNode> mainSequenceOf(const uno::Reference<drawing::XDrawPage> &page)
{
    uno::Reference<animations::XAnimationNodeSupplier> supplier(page, uno::UNO_QUERY);
    if (!supplier.is())
        return {};
    uno::Reference<animations::XAnimationNode> root = supplier->getAnimationNode();
    if (!root.is())
        return {};
    for (const auto &child : childrenOf(root))
        if (nodeTypeOf(child) == presentation::EffectNodeType::MAIN_SEQUENCE)
            return child;
    return {};
}

const EffectNode *NodeFacts::of(const uno::Reference<animations::XAnimationNode> &node)
{
    auto known = m_known.find(node.get());
    if (known == m_known.end()) {
        Known read;
        read.effect = readEffectNode(node, read.facts);
        read.facts.node = node;
        known = m_known.emplace(node.get(), std::move(read)).first;
    }
    return known->second.effect ? &known->second.facts : nullptr;
}

void NodeFacts::forget(const uno::Reference<animations::XAnimationNode> &node)
{
    m_known.erase(node.get());
}

std::vector<EffectNode> effectsOf(const uno::Reference<drawing::XDrawPage> &page, const EffectNodeSet &removed,
                                  NodeFacts *facts)
{
    std::vector<EffectNode> result;
    const uno::Reference<animations::XAnimationNode> sequence = mainSequenceOf(page);
    if (!sequence.is())
        return result;
    int group = 0;
    for (const auto &clickGroup : childrenOf(sequence)) {
        ++group;
        for (const auto &afterGroup : childrenOf(clickGroup)) {
            for (const auto &node : childrenOf(afterGroup)) {
                EffectNode effect;
                if (facts) {
                    const EffectNode *known = facts->of(node);
                    if (!known)
                        continue;
                    effect = *known;
                } else if (!readEffectNode(node, effect)) {
                    continue;
                }
                effect.clickGroup = group;
                result.push_back(std::move(effect));
            }
        }
    }
    return withoutRemoved(result, removed);
}

std::vector<EffectNode> withoutRemoved(const std::vector<EffectNode> &effects, const EffectNodeSet &removed)
{
    if (removed.empty())
        return effects;
    // Click groups that keep an effect, and those that lose all theirs: a group left empty
    // is gone, and every later one moves up by one.
    std::set<int> kept, emptied;
    for (const EffectNode &effect : effects)
        if (!removed.count(effect.node))
            kept.insert(effect.clickGroup);
    for (const EffectNode &effect : effects)
        if (!kept.count(effect.clickGroup))
            emptied.insert(effect.clickGroup);
    std::vector<EffectNode> result;
    for (const EffectNode &effect : effects) {
        if (removed.count(effect.node))
            continue;
        EffectNode moved = effect;
        moved.clickGroup -= int(std::distance(emptied.begin(), emptied.lower_bound(effect.clickGroup)));
        result.push_back(std::move(moved));
    }
    return result;
}

std::vector<EffectNode> effectsOfShape(const uno::Reference<drawing::XDrawPage> &page,
                                       const uno::Reference<uno::XInterface> &shape, const EffectNodeSet &removed)
{
    std::vector<EffectNode> result;
    const uno::Reference<uno::XInterface> wanted(shape, uno::UNO_QUERY);
    for (EffectNode &effect : effectsOf(page, removed))
        if (effect.shape.is() && effect.shape == wanted)
            result.push_back(effect);
    return result;
}

std::vector<EffectNode> settledEffectsOf(const uno::Reference<drawing::XDrawPage> &page, const EffectNodeSet &removed,
                                         NodeFacts *facts, const std::vector<EffectNode> *firstRead)
{
    const auto same = [](const std::vector<EffectNode> &a, const std::vector<EffectNode> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const EffectNode &x, const EffectNode &y) {
            return x.node == y.node && x.clickGroup == y.clickGroup && x.shape == y.shape
                   && x.presetId == y.presetId && x.presetSubType == y.presetSubType;
        });
    };
    std::vector<EffectNode> last = firstRead ? withoutRemoved(*firstRead, removed) : effectsOf(page, removed, facts);
    // A rewrite takes a few milliseconds of the office's loop; reads that keep disagreeing
    // for long mean an office that edits on and on, and the latest read is as good as any.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<EffectNode> again = effectsOf(page, removed, facts);
        if (same(again, last))
            return again;
        last = std::move(again);
    }
    return last;
}

uno::Reference<animations::XAnimationNode> nextSiblingOf(const uno::Reference<animations::XAnimationNode> &node)
{
    uno::Reference<animations::XAnimationNode> parent(node->getParent(), uno::UNO_QUERY);
    bool found = false;
    for (const auto &child : childrenOf(parent)) {
        if (found)
            return child;
        found = child == node;
    }
    return {};
}

void setNodeType(const uno::Reference<animations::XAnimationNode> &node, int type)
{
    uno::Sequence<beans::NamedValue> data = node->getUserData();
    bool replaced = false;
    beans::NamedValue *values = data.getArray();
    for (sal_Int32 i = 0; i < data.getLength(); ++i) {
        if (values[i].Name.equalsAscii("node-type")) {
            values[i].Value <<= sal_Int16(type);
            replaced = true;
        }
    }
    if (!replaced) {
        data.realloc(data.getLength() + 1);
        data.getArray()[data.getLength() - 1] = beans::NamedValue(OUString("node-type"), uno::Any(sal_Int16(type)));
    }
    node->setUserData(data);
}

void targetWholeShape(const uno::Reference<animations::XAnimationNode> &node)
{
    presentation::ParagraphTarget paragraph;
    uno::Reference<animations::XIterateContainer> iterate(node, uno::UNO_QUERY);
    if (iterate.is() && (iterate->getTarget() >>= paragraph)) {
        iterate->setTarget(uno::Any(paragraph.Shape));
        iterate->setSubItem(presentation::ShapeAnimationSubType::AS_WHOLE);
    }
    uno::Reference<animations::XAnimate> animate(node, uno::UNO_QUERY);
    if (animate.is() && (animate->getTarget() >>= paragraph)) {
        animate->setTarget(uno::Any(paragraph.Shape));
        animate->setSubItem(presentation::ShapeAnimationSubType::AS_WHOLE);
    }
    for (const auto &child : childrenOf(node))
        targetWholeShape(child);
}

void removeEffectNode(const uno::Reference<animations::XAnimationNode> &node)
{
    uno::Reference<animations::XAnimationNode> child = node;
    // Up to the click group: an emptied after-previous group or click group goes too.
    for (int level = 0; level < 3 && child.is(); ++level) {
        uno::Reference<animations::XAnimationNode> parent(child->getParent(), uno::UNO_QUERY);
        uno::Reference<animations::XTimeContainer> container(parent, uno::UNO_QUERY);
        if (!container.is())
            return;
        container->removeChild(child);
        if (!childrenOf(parent).empty() || nodeTypeOf(parent) == presentation::EffectNodeType::MAIN_SEQUENCE)
            return;
        child = parent;
    }
}

bool giveEachShapeItsStep(const uno::Reference<drawing::XDrawPage> &page,
                          const uno::Reference<uno::XComponentContext> &context)
{
    const uno::Reference<animations::XAnimationNode> sequence = mainSequenceOf(page);
    uno::Reference<animations::XTimeContainer> sequenceContainer(sequence, uno::UNO_QUERY);
    if (!sequenceContainer.is())
        return false;
    // Runs of nodes that play as one step: a new run starts with each click group and with
    // each change of the animated shape (nodes without a shape stay with the run before).
    // Each node keeps the after-previous group it came from, so that what followed within
    // one shape's step still follows.
    struct Placed
    {
        uno::Reference<animations::XAnimationNode> node;
        uno::Reference<animations::XAnimationNode> afterGroup;
    };
    std::vector<std::vector<Placed>> runs;
    bool regroup = false;
    // Shapes that have their step: a later effect of one of them (an emphasis, an exit the
    // capture left in place) would be a step without a shape of its own, so it is dropped.
    std::set<uno::Reference<uno::XInterface>> stepped;
    const auto groups = childrenOf(sequence);
    for (const auto &group : groups) {
        if (!beginsOnNext(group))
            regroup = true;
        bool groupStarted = false;
        uno::Reference<uno::XInterface> runShape;
        for (const auto &afterGroup : childrenOf(group)) {
            for (const auto &node : childrenOf(afterGroup)) {
                EffectNode effect;
                findTarget(node, effect);
                const uno::Reference<uno::XInterface> shape(effect.shape, uno::UNO_QUERY);
                if (shape.is() && shape != runShape && stepped.count(shape)) {
                    regroup = true;
                    continue;
                }
                // Nor may a shape leave within its own step (a path, then an exit with it):
                // its step would show nothing.
                sal_Int16 presetClass = 0;
                if (shape.is() && shape == runShape && (userData(node, "preset-class") >>= presetClass)
                    && presetClass == presentation::EffectPresetClass::EXIT) {
                    regroup = true;
                    continue;
                }
                if (shape.is())
                    stepped.insert(shape);
                if (!groupStarted || (shape.is() && runShape.is() && shape != runShape)) {
                    if (groupStarted)
                        regroup = true;
                    runs.emplace_back();
                    groupStarted = true;
                    runShape.clear();
                }
                if (shape.is())
                    runShape = shape;
                double delay = 0;
                if ((node->getBegin() >>= delay) && delay > 0)
                    regroup = true;
                runs.back().push_back({node, afterGroup});
            }
        }
    }
    if (!regroup || runs.empty())
        return false;

    animations::Event onNext;
    onNext.Trigger = animations::EventTrigger::ON_NEXT;
    onNext.Repeat = 0;
    for (const auto &group : groups)
        sequenceContainer->removeChild(group);
    for (const auto &run : runs) {
        const uno::Reference<animations::XAnimationNode> clickGroup = newGroup(context, uno::Any(onNext));
        uno::Reference<animations::XTimeContainer> click(clickGroup, uno::UNO_QUERY_THROW);
        uno::Reference<animations::XTimeContainer> after;
        uno::Reference<animations::XAnimationNode> source;
        double firstBegin = 0;
        for (const Placed &placed : run) {
            const bool firstOfRun = !after.is();
            const bool newAfter = firstOfRun || placed.afterGroup != source;
            if (newAfter) {
                double begin = 0;
                placed.afterGroup->getBegin() >>= begin;
                if (firstOfRun)
                    firstBegin = begin;
                const uno::Reference<animations::XAnimationNode> afterGroup =
                    newGroup(context, uno::Any(std::max(0.0, begin - firstBegin)));
                click->appendChild(afterGroup);
                after.set(afterGroup, uno::UNO_QUERY_THROW);
                source = placed.afterGroup;
            }
            uno::Reference<animations::XTimeContainer> oldParent(placed.node->getParent(), uno::UNO_QUERY);
            if (oldParent.is())
                oldParent->removeChild(placed.node);
            const int type = nodeTypeOf(placed.node);
            if (type >= presentation::EffectNodeType::ON_CLICK && type <= presentation::EffectNodeType::AFTER_PREVIOUS)
                setNodeType(placed.node, firstOfRun ? presentation::EffectNodeType::ON_CLICK
                                         : newAfter ? presentation::EffectNodeType::AFTER_PREVIOUS
                                                    : presentation::EffectNodeType::WITH_PREVIOUS);
            // A shape that waited some seconds after the effect before it plays at once on its
            // own step: a step is taken when its effects have played, and one that had not
            // begun by then would show up only in a later step's picture, or never.
            double delay = 0;
            if ((placed.node->getBegin() >>= delay) && delay > 0)
                placed.node->setBegin(uno::Any(0.0));
            after->appendChild(placed.node);
        }
        sequenceContainer->appendChild(clickGroup);
    }
    return true;
}

} // namespace automation::lo
