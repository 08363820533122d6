/*
 * Keeps one action per command id and passes commands along a chain of targets. A triggered action
 * calls execute, which asks stateOf whether the command is enabled and then offers it to the
 * targets in the router's order until one takes it. refresh draws on the same stateOf. Nothing
 * executes before setRouter has been called.
 */
#include "commandtable.h"

#include <QAction>

#include <algorithm>

CommandTable::CommandTable(QObject *parent)
    : QObject(parent)
{
}

// Calling again with a known id returns the same action; an empty text keeps the one it has.
QAction *CommandTable::define(int id, const QString &text)
{
    QAction *act = m_actions.value(id);
    if (!act) {
        act = new QAction(this);
        act->setData(id);
        // Every command goes through the chain, so a handler never needs to know which
        // menu, key or button started it.
        connect(act, &QAction::triggered, this, [this, id] { execute(id); });
        m_actions.insert(id, act);
    }
    if (!text.isEmpty())
        act->setText(text);
    return act;
}

QAction *CommandTable::action(int id) const
{
    return m_actions.value(id);
}

QList<int> CommandTable::ids() const
{
    QList<int> result = m_actions.keys();
    std::sort(result.begin(), result.end());
    return result;
}

void CommandTable::setRouter(std::function<QList<CommandTarget *>()> router)
{
    m_router = std::move(router);
}

bool CommandTable::execute(int id)
{
    if (!m_router)
        return false;
    // A command that the refresh would disable must not run from a stale action either.
    if (!stateOf(id).enabled)
        return false;
    // The chain is fetched anew for each call, and null entries in it are skipped.
    const QList<CommandTarget *> targets = m_router();
    for (CommandTarget *target : targets) {
        if (target && target->onCommand(id)) {
            emit executed(id);
            return true;
        }
    }
    return false;
}

CommandState CommandTable::stateOf(int id) const
{
    CommandState state;
    if (!m_router)
        return state;
    const QList<CommandTarget *> targets = m_router();
    for (CommandTarget *target : targets) {
        // Fresh for each target, so values written by one that then declines do not reach the
        // next.
        CommandState candidate;
        if (target && target->onUpdateCommand(id, candidate))
            return candidate;
    }
    return state;
}

void CommandTable::refresh()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CommandState state = stateOf(it.key());
        QAction *act = it.value();
        act->setEnabled(state.enabled);
        if (act->isCheckable())
            act->setChecked(state.checked);
        // An empty text or tip leaves the previous one standing, so a target cannot blank them
        // this way.
        if (!state.text.isEmpty() && act->text() != state.text)
            act->setText(state.text);
        if (!state.statusTip.isEmpty())
            act->setStatusTip(state.statusTip);
    }
}
