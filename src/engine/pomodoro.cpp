/*
 * Runs the focus timer as a small state machine held in m_pomodoro. Each command copies that
 * state, changes the copy and passes it to setPomodoro, which stores it and tells listeners.
 * tickPomodoro counts down one step per call while the status is "running". When an interval runs
 * out, it picks the next mode, leaves it idle until started, and credits a finished work interval
 * to the associated task.
 */
#include "appstore.h"

#include "engine_log.h"
#include "recordstore.h"

namespace vantrel {

namespace {

// Text other than the two modes tested here gets the long break's length.
int lengthOf(const QString &mode) {
    if (mode == QLatin1String("work")) return AppStore::WorkSeconds;
    if (mode == QLatin1String("shortBreak")) return AppStore::ShortBreakSeconds;
    return AppStore::LongBreakSeconds;
}

}  // namespace

QVariantMap AppStore::pomodoroMap() const {
    return {
        {QStringLiteral("mode"), m_pomodoro.mode},
        {QStringLiteral("status"), m_pomodoro.status},
        {QStringLiteral("timeLeft"), m_pomodoro.timeLeft},
        {QStringLiteral("totalDuration"), m_pomodoro.totalDuration},
        // Empty text when no task is associated.
        {QStringLiteral("associatedTaskId"), m_pomodoro.associatedTaskId.value_or(QString())},
    };
}

void AppStore::setPomodoro(const PomodoroState &next) {
    // An equal state emits nothing, so pausing an already paused timer stays silent.
    if (m_pomodoro == next) return;
    m_pomodoro = next;
    Q_EMIT pomodoroChanged();
}

void AppStore::startPomodoro(const QString &taskId) {
    PomodoroState next = m_pomodoro;
    next.status = QStringLiteral("running");
    // An empty id keeps the task associated earlier, so a paused timer can be started again
    // without naming it.
    if (!taskId.isEmpty()) next.associatedTaskId = taskId;
    setPomodoro(next);
}

void AppStore::pausePomodoro() {
    PomodoroState next = m_pomodoro;
    next.status = QStringLiteral("paused");
    setPomodoro(next);
}

void AppStore::resetPomodoro() {
    PomodoroState next = m_pomodoro;
    next.status = QStringLiteral("idle");
    next.timeLeft = next.totalDuration = lengthOf(next.mode);
    setPomodoro(next);
}

void AppStore::setPomodoroMode(const QString &mode) {
    PomodoroState next = m_pomodoro;
    next.mode = mode;
    next.status = QStringLiteral("idle");
    next.timeLeft = next.totalDuration = lengthOf(mode);
    setPomodoro(next);
}

void AppStore::tickPomodoro() {
    if (m_pomodoro.status != QLatin1String("running")) return;
    PomodoroState next = m_pomodoro;
    // The last step ends the interval instead of showing 0: from 3, the ticks give 2, then 1, then
    // the next mode.
    if (next.timeLeft > 1) {
        --next.timeLeft;
        setPomodoro(next);
        return;
    }

    // The interval ends on this tick. Breaks always lead back to work; the
    // long break is only ever chosen by hand.
    const bool wasWork = m_pomodoro.mode == QLatin1String("work");
    next.mode = wasWork ? QStringLiteral("shortBreak") : QStringLiteral("work");
    next.status = QStringLiteral("idle");
    next.timeLeft = next.totalDuration = wasWork ? ShortBreakSeconds : WorkSeconds;

    // The association stays in `next`, so later work intervals credit the same task; an id that
    // findTask does not find credits nothing.
    if (wasWork && m_pomodoro.associatedTaskId) {
        if (const Task *task = findTask(*m_pomodoro.associatedTaskId)) {
            Task credited = *task;
            ++credited.pomodoro_count;
            // The count is not held back by its write: a failed write leaves
            // memory one ahead of the database until the next load.
            if (Status s = m_records.saveTask(credited); !s)
                qCWarning(lcEngine).noquote() << "Failed to save the focus count:" << s.error();
            QList<Task> tasks;
            tasks.reserve(m_tasks.size());
            for (const Task &t : std::as_const(m_tasks)) tasks.append(t.id == credited.id ? credited : t);
            setTasks(std::move(tasks));
            bumpRevision();
            applySyncRule();
        }
    }
    setPomodoro(next);
}

}  // namespace vantrel
