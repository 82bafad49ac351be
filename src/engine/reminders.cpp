#include "reminders.h"

#include "appstore.h"
#include "clock.h"
#include "engine_log.h"
#include "notifier.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <optional>

namespace vantrel {

namespace {

enum class TextLanguage { English, Spanish, Italian };

TextLanguage textLanguage(const QString &language) {
    if (language == QLatin1String("en")) return TextLanguage::English;
    if (language == QLatin1String("es")) return TextLanguage::Spanish;
    return TextLanguage::Italian;
}

QString span(qint64 minutes, TextLanguage lang) {
    switch (minutes) {
        case 5:
            return lang == TextLanguage::English   ? QStringLiteral("5 minutes")
                   : lang == TextLanguage::Spanish ? QStringLiteral("5 minutos")
                                                   : QStringLiteral("5 minuti");
        case 30:
            return lang == TextLanguage::English   ? QStringLiteral("30 minutes")
                   : lang == TextLanguage::Spanish ? QStringLiteral("30 minutos")
                                                   : QStringLiteral("30 minuti");
        case 60:
            return lang == TextLanguage::English   ? QStringLiteral("1 hour")
                   : lang == TextLanguage::Spanish ? QStringLiteral("1 hora")
                                                   : QStringLiteral("1 ora");
        case 1440:
            return lang == TextLanguage::English   ? QStringLiteral("1 day")
                   : lang == TextLanguage::Spanish ? QStringLiteral("1 día")
                                                   : QStringLiteral("1 giorno");
        default:
            return QString::number(minutes) + QStringLiteral(" min");
    }
}

// A run of ASCII digits as a number; nothing for anything else.
std::optional<int> digits(QStringView text) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The day of a stored due date ("YYYY-MM-DD", anything after a "T" ignored).
QDate dueDay(const QString &dueDate) {
    QStringView day(dueDate);
    if (const qsizetype t = day.indexOf(QLatin1Char('T')); t >= 0) day = day.left(t);
    const qsizetype first = day.indexOf(QLatin1Char('-'));
    const qsizetype second = first < 0 ? -1 : day.indexOf(QLatin1Char('-'), first + 1);
    // Years of more than six digits are no calendar a reminder could reach.
    if (second < 0 || first > 6 || day.indexOf(QLatin1Char('-'), second + 1) >= 0) return {};
    const auto y = digits(day.left(first));
    const auto m = digits(day.mid(first + 1, second - first - 1));
    const auto d = digits(day.mid(second + 1));
    if (!y || !m || !d) return {};
    return QDate(*y, *m, *d);
}

// "HH:MM" (a seconds part is ignored).
QTime dueClock(const QString &dueTime) {
    QStringView text(dueTime);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    QStringView rest = text.mid(colon + 1);
    if (const qsizetype next = rest.indexOf(QLatin1Char(':')); next >= 0) rest = rest.left(next);
    const auto h = digits(text.left(colon));
    const auto m = digits(rest);
    if (!h || !m) return {};
    return QTime(*h, *m);
}

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 WallSlackMs = qint64{3} * 3600000;
constexpr qint64 MaxOffsetMinutes = qint64(1) << 40;

}  // namespace

QString reminderTitle(const QString &language) {
    switch (textLanguage(language)) {
        case TextLanguage::English:
            return QStringLiteral("Task Reminder");
        case TextLanguage::Spanish:
            return QStringLiteral("Recordatorio de Tarea");
        case TextLanguage::Italian:
            break;
    }
    return QStringLiteral("Promemoria Attività");
}

QString reminderBody(const QString &taskTitle, qint64 offsetMinutes, const QString &language) {
    const TextLanguage lang = textLanguage(language);
    QString opening;
    if (offsetMinutes == 0) {
        opening = lang == TextLanguage::English   ? QStringLiteral("It is time to complete: ")
                  : lang == TextLanguage::Spanish ? QStringLiteral("Es hora de completar: ")
                                                  : QStringLiteral("È giunta l'ora di completare: ");
    } else {
        const QString lead = lang == TextLanguage::English   ? QStringLiteral("Upcoming task in ")
                             : lang == TextLanguage::Spanish ? QStringLiteral("Próxima tarea en ")
                                                             : QStringLiteral("Attività in scadenza tra ");
        opening = lead + span(offsetMinutes, lang) + QStringLiteral(": ");
    }
    return opening + QLatin1Char('"') + taskTitle + QLatin1Char('"');
}

void AppStore::checkUpcomingTasks() {
    const QDateTime now = m_clock.now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 nowWall = now.date().toJulianDay() * MsPerDay + now.time().msecsSinceStartOfDay();
    const QString language = m_language.isEmpty() ? QStringLiteral("it") : m_language;

    // A copy of the list (shared, not duplicated): sending may run the event
    // loop, and an action that replaces the list meanwhile must not pull it
    // from under this loop.
    const QList<Task> tasks = m_tasks;
    for (const Task &task : tasks) {
        if (task.status != 0 || !hasValue(task.due_date) || !hasValue(task.due_time)) continue;
        qint64 collected[2];
        int found = 0;
        if (task.reminder_1) collected[found++] = *task.reminder_1;
        if (task.reminder_2 && task.reminder_2 != task.reminder_1) collected[found++] = *task.reminder_2;
        if (found == 0) collected[found++] = 0;
        // An offset beyond any calendar never falls due (and would overflow).
        qint64 offsets[2];
        int count = 0;
        for (int i = 0; i < found; ++i) {
            if (collected[i] > -MaxOffsetMinutes && collected[i] < MaxOffsetMinutes)
                offsets[count++] = collected[i];
        }
        if (count == 0) continue;

        // Cheap tests on wall-clock time first, the day alone and then the
        // day with its time: only a reminder close to its window pays for
        // the exact local-time conversion. The slack covers any change of
        // the zone's offset between the two moments.
        const QDate day = dueDay(*task.due_date);
        if (!day.isValid()) continue;
        const qint64 dayStart = day.toJulianDay() * MsPerDay;
        auto mayBeNear = [&](qint64 earliestDue, qint64 latestDue) {
            for (int i = 0; i < count; ++i) {
                const qint64 shift = offsets[i] * 60000;
                if (latestDue >= nowWall + shift - ReminderWindowMs - WallSlackMs &&
                    earliestDue <= nowWall + shift + WallSlackMs)
                    return true;
            }
            return false;
        };
        if (!mayBeNear(dayStart, dayStart + MsPerDay - 1)) continue;
        const QTime time = dueClock(*task.due_time);
        if (!time.isValid()) continue;
        const qint64 dueWall = dayStart + time.msecsSinceStartOfDay();
        if (!mayBeNear(dueWall, dueWall)) continue;
        // A time that the change to summer time skips counts as the same
        // time after the change (02:30 becomes 03:30), like the clock on
        // the wall; QDateTime calls it invalid but still gives that moment.
        const qint64 dueMs = QDateTime(day, time).toMSecsSinceEpoch();

        for (int i = 0; i < count; ++i) {
            const qint64 delay = nowMs - (dueMs - offsets[i] * 60000);
            if (delay < 0 || delay > ReminderWindowMs) continue;
            const QString key = task.id + QLatin1Char('_') + QString::number(offsets[i]);
            if (m_notifiedTaskIds.contains(key)) continue;
            // Recorded before sending, so a reminder is never shown twice.
            QSet<QString> keys = m_notifiedTaskIds;
            keys.insert(key);
            m_notifiedTaskIds = std::move(keys);
            Q_EMIT notifiedTaskIdsChanged();
            if (m_notifier && m_notifier->isPermissionGranted())
                m_notifier->notify(reminderTitle(language), reminderBody(task.title, offsets[i], language));
        }
    }
}

bool AppStore::setupNotificationPermission() {
    if (!m_notifier) return false;
    bool granted = m_notifier->isPermissionGranted();
    if (!granted) granted = m_notifier->requestPermission() == QLatin1String("granted");
    qCInfo(lcEngine) << "Notification permission granted:" << granted;
    return granted;
}

}  // namespace vantrel
