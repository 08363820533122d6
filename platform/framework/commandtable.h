#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;

// What a window decides about one command when the menus and the toolbar are refreshed.
struct CommandState
{
    bool enabled = false;
    bool checked = false;
    QString text;      // empty: the command keeps its current text
    QString statusTip; // empty: the command keeps its current status-bar prompt
};

// A window or document that answers commands. The chain of targets is asked in order; the
// first one that claims a command runs it or decides its state.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;
    // Runs `id` and returns true when this target handles it.
    virtual bool onCommand(int id) = 0;
    // Fills `state` and returns true when this target decides the state of `id`.
    virtual bool onUpdateCommand(int id, CommandState &state) = 0;
};

// The program's commands as actions, keyed by their ids. Actions are triggered through the
// routing chain, and one refresh enables and checks every action from the same chain: a
// command that no target claims is disabled.
class CommandTable : public QObject
{
    Q_OBJECT
public:
    explicit CommandTable(QObject *parent = nullptr);

    // The action of `id`, made on first use with `text` (an empty text keeps the current one).
    QAction *define(int id, const QString &text = QString());
    QAction *action(int id) const;
    QList<int> ids() const;

    // The targets to ask, in order, at the time of asking.
    void setRouter(std::function<QList<CommandTarget *>()> router);

    // Routes `id` to the first target that handles it; false when none did or it is disabled.
    bool execute(int id);
    // Asks the chain for the state of `id` without touching its action.
    CommandState stateOf(int id) const;

public slots:
    void refresh();

signals:
    // Emitted after a command has run, so that the windows can refresh.
    void executed(int id);

private:
    QHash<int, QAction *> m_actions;
    std::function<QList<CommandTarget *>()> m_router;
};
