#include "loanimations.h"

#include <com/sun/star/animations/XAnimate.hpp>
#include <com/sun/star/animations/XAnimationNodeSupplier.hpp>
#include <com/sun/star/animations/XIterateContainer.hpp>
#include <com/sun/star/animations/XTimeContainer.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/presentation/EffectNodeType.hpp>
#include <com/sun/star/presentation/ParagraphTarget.hpp>

using namespace css;

namespace automation::lo {

namespace {

std::vector<uno::Reference<animations::XAnimationNode>> childrenOf(
    const uno::Reference<animations::XAnimationNode> &node)
{
    std::vector<uno::Reference<animations::XAnimationNode>> result;
    uno::Reference<container::XEnumerationAccess> access(node, uno::UNO_QUERY);
    if (!access.is())
        return result;
    uno::Reference<container::XEnumeration> e = access->createEnumeration();
    while (e.is() && e->hasMoreElements()) {
        uno::Reference<animations::XAnimationNode> child(e->nextElement(), uno::UNO_QUERY);
        if (child.is())
            result.push_back(child);
    }
    return result;
}

uno::Any userData(const uno::Reference<animations::XAnimationNode> &node, const char *name)
{
    const uno::Sequence<beans::NamedValue> data = node->getUserData();
    for (const beans::NamedValue &v : data)
        if (v.Name.equalsAscii(name))
            return v.Value;
    return {};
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

void findTarget(const uno::Reference<animations::XAnimationNode> &node, EffectNode &effect)
{
    uno::Reference<animations::XIterateContainer> iterate(node, uno::UNO_QUERY);
    if (iterate.is()) {
        effect.iterateType = iterate->getIterateType();
        if (readTarget(iterate->getTarget(), effect))
            return;
    }
    uno::Reference<animations::XAnimate> animate(node, uno::UNO_QUERY);
    if (animate.is() && readTarget(animate->getTarget(), effect))
        return;
    for (const auto &child : childrenOf(node)) {
        findTarget(child, effect);
        if (effect.shape.is())
            return;
    }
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

std::vector<EffectNode> effectsOf(const uno::Reference<drawing::XDrawPage> &page)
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
                const int type = nodeTypeOf(node);
                if (type < presentation::EffectNodeType::ON_CLICK
                    || type > presentation::EffectNodeType::AFTER_PREVIOUS)
                    continue;
                EffectNode effect;
                effect.node = node;
                effect.clickGroup = group;
                OUString text;
                if (userData(node, "preset-id") >>= text)
                    effect.presetId = QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
                text.clear();
                if (userData(node, "preset-sub-type") >>= text)
                    effect.presetSubType = QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
                sal_Int16 presetClass = 0;
                userData(node, "preset-class") >>= presetClass;
                effect.presetClass = presetClass;
                findTarget(node, effect);
                result.push_back(effect);
            }
        }
    }
    return result;
}

std::vector<EffectNode> effectsOfShape(const uno::Reference<drawing::XDrawPage> &page,
                                       const uno::Reference<uno::XInterface> &shape)
{
    std::vector<EffectNode> result;
    const uno::Reference<uno::XInterface> wanted(shape, uno::UNO_QUERY);
    for (EffectNode &effect : effectsOf(page))
        if (effect.shape.is() && effect.shape == wanted)
            result.push_back(effect);
    return result;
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

} // namespace automation::lo
