/*
 * Turns iCalendar components, held as libical trees, into the program's task records and writes
 * changed records back into the same trees. parseCalendar gives a tree, readTodo turns one of its
 * components into fields, and writeTask and writeSubtask read the component again and touch just
 * the fields that differ, so what other clients stored in finer detail survives. A repeat rule the
 * records can't express stays in the component, and finishing such a task adds or marks an
 * override for one occurrence. That needs the component to sit in its calendar already.
 * calendarText comes last: it adds missing time zones and makes the text. The zone definitions,
 * cached under a mutex, are the state shared between calls.
 */
#include "icalmapping.h"

#include "tasklist.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vantrel {

// A component owns its properties and subcomponents, so freeing the root releases the whole tree,
// and plain pointers into it are dead from then on.
void IcalFree::operator()(icalcomponent *c) const {
    if (c) icalcomponent_free(c);
}

namespace {

// readTodo compares this name exactly, case included, and takes the property's value as the task's
// project id.
const char *const ProjectProperty = "X-VANTREL-PROJECT";

// A null pointer gives a null QString, for which isEmpty() holds, so callers need no separate test
// for a missing property.
QString text(const char *value) {
    return value ? QString::fromUtf8(value) : QString();
}

// Text libical hands over for the caller to free.
QString takeText(char *value) {
    // The copy has to be made before the memory is released on the next line.
    QString out = text(value);
    std::free(value);  // NOLINT(cppcoreguidelines-no-malloc)
    return out;
}

QString kindName(icalcomponent *c) {
    return text(icalcomponent_kind_to_string(icalcomponent_isa(c)));
}

// Gives messages such as: VTODO "some-uid": DUE: not a date. The four parts go in with one arg
// call, so a percent sign inside a UID is not taken for a place marker.
Error propertyError(icalcomponent *c, const QString &property, const QString &what) {
    return failure(QStringLiteral("%1 \"%2\": %3: %4").arg(kindName(c), componentName(c), property, what));
}

// The walk uses the component's own property iterator. The callback must therefore not remove
// properties of c or start another property walk on it; code that removes collects the pointers
// first.
template <typename F>
void forEachProperty(icalcomponent *c, icalproperty_kind kind, F &&f) {
    for (icalproperty *p = icalcomponent_get_first_property(c, kind); p;
         p = icalcomponent_get_next_property(c, kind))
        f(p);
}

void removeProperties(icalcomponent *c, icalproperty_kind kind) {
    // Collected first, because removing a property during the walk would upset the iterator.
    // Removing just detaches it from the component, so it has to be freed as well.
    QList<icalproperty *> found;
    forEachProperty(c, kind, [&](icalproperty *p) { found.append(p); });
    for (icalproperty *p : std::as_const(found)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// With a null `with` this is a plain removal, which callers use for "no priority" and "no rule".
// Otherwise the component takes ownership of the new property.
void replaceProperty(icalcomponent *c, icalproperty_kind kind, icalproperty *with) {
    removeProperties(c, kind);
    if (with) icalcomponent_add_property(c, with);
}

// A VTIMEZONE is a sibling of the task and not its child, so a zone lookup has to start from the
// top of the tree.
icalcomponent *rootOf(icalcomponent *c) {
    while (icalcomponent *parent = icalcomponent_get_parent(c)) c = parent;
    return c;
}

icaltimezone *utcZone() {
    return icaltimezone_get_utc_timezone();
}

// Works in whole seconds; the milliseconds of the moment are dropped.
icaltimetype utcTime(const QDateTime &moment) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(moment.toSecsSinceEpoch()), 0, utcZone());
}

// The zone a TZID names: the calendar's own VTIMEZONE first, then the
// system's zone database by its IANA name (plain or with libical's prefix).
icaltimezone *zoneFor(icalcomponent *c, const char *tzid) {
    if (icaltimezone *own = icalcomponent_get_timezone(rootOf(c), tzid)) return own;
    if (icaltimezone *builtin = icaltimezone_get_builtin_timezone(tzid)) return builtin;
    return icaltimezone_get_builtin_timezone_from_tzid(tzid);
}

// Holds values already converted to the local zone. Seconds are not kept, so 09:30:45 becomes
// "09:30".
struct Moment {
    QString date;  // "YYYY-MM-DD"
    OptText time;  // "HH:MM"; none for a whole day
};

// A DATE or DATE-TIME property read as a local date and time.
Result<Moment> readMoment(icalcomponent *c, icalproperty *p, const QString &name) {
    // Whatever is not a DUE is read as a DTSTART, so callers may pass just these two kinds.
    const icaltimetype t =
        icalproperty_isa(p) == ICAL_DUE_PROPERTY ? icalproperty_get_due(p) : icalproperty_get_dtstart(p);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return propertyError(c, name, QStringLiteral("not a date"));
    const QDate day(t.year, t.month, t.day);
    if (!day.isValid()) return propertyError(c, name, QStringLiteral("not a date"));
    // A whole day has no zone and is not shifted: 5 March stays 5 March wherever it is read.
    if (icaltime_is_date(t)) return Moment{day.toString(Qt::ISODate), std::nullopt};
    QDateTime local;
    if (icaltime_is_utc(t)) {
        // The date can change along with the time: 23:30 UTC on 5 March is 01:30 on 6 March for a
        // local zone two hours ahead.
        local = QDateTime(day, QTime(t.hour, t.minute, t.second), QTimeZone::utc()).toLocalTime();
    } else if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
        // A TZID parameter without a value gives an empty id here and ends in the "unknown time
        // zone" error below.
        const char *zoneName = icalparameter_get_tzid(tzid);
        const QByteArray id(zoneName ? zoneName : "");
        // A zone the system knows by its IANA name goes by the system's rules: the VTIMEZONE
        // sent along says the same, and expanding it for every component is slow.
        if (QTimeZone::isTimeZoneIdAvailable(id)) {
            local = QDateTime(day, QTime(t.hour, t.minute, t.second), QTimeZone(id)).toLocalTime();
        } else {
            icaltimezone *zone = zoneName ? zoneFor(c, zoneName) : nullptr;
            if (!zone)
                return propertyError(c, name, QStringLiteral("unknown time zone \"%1\"").arg(text(zoneName)));
            // The calendar's own zone rules turn the clock time into seconds since 1970, and Qt
            // turns those into local time.
            local = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, zone));
        }
    } else {
        local = QDateTime(day, QTime(t.hour, t.minute, t.second));  // floating: the local clock
    }
    if (!local.isValid()) return propertyError(c, name, QStringLiteral("not a date"));
    return Moment{local.date().toString(Qt::ISODate), local.time().toString(QStringLiteral("HH:mm"))};
}

// A local date and time as written: DATE for a whole day, else a date-time in
// the local zone with its TZID (UTC when the zone has no name libical knows).
icalproperty *momentProperty(icalproperty *p, const QString &date, const OptText &time) {
    // Fills the property it is given and hands the same pointer back, so ownership stays with the
    // caller until the property is added to a component.
    const QDate day = QDate::fromString(dayOf(date), Qt::ISODate);
    icaltimetype t = icaltime_null_time();
    // Without a time the value is a DATE, written without any TZID, which readMoment gives back
    // with no time.
    if (!hasValue(time)) {
        t = icaltime_null_date();
        t.year = day.year();
        t.month = day.month();
        t.day = day.day();
        icalproperty_set_value(p, icalvalue_new_date(t));
        return p;
    }
    const QTime clock = QTime::fromString(*time, QStringLiteral("HH:mm"));
    const QString zone = localZoneId();
    if (zone.isEmpty()) {
        // The date and time are taken as local here, and utcTime turns them into the same moment
        // in UTC.
        t = utcTime(QDateTime(day, clock));
    } else {
        // The local clock digits are written unchanged, and the TZID beside them says whose clock
        // it is. Without that parameter readMoment would take them as floating time. Seconds stay
        // 0 from the null time.
        t.year = day.year();
        t.month = day.month();
        t.day = day.day();
        t.hour = clock.hour();
        t.minute = clock.minute();
        icalproperty_add_parameter(p, icalparameter_new_tzid(zone.toUtf8().constData()));
    }
    icalproperty_set_value(p, icalvalue_new_datetime(t));
    return p;
}

// PRIORITY 1-4 high, 5 medium, 6-9 low, 0 or absent none.
qint64 priorityFromIcal(int p) {
    // Several values fall together, so 2 and 4 both read as 3. writeTask compares on this coarser
    // scale, and a server's PRIORITY:2 is left alone while the record still says 3.
    if (p >= 1 && p <= 4) return 3;
    if (p == 5) return 2;
    if (p >= 6 && p <= 9) return 1;
    return 0;
}

// Picks one value out of each range priorityFromIcal reads, so 3, 2 and 1 come back unchanged. A
// result of 0 makes writeTask remove the property.
int priorityToIcal(qint64 p) {
    switch (p) {
        case 3:
            return 1;
        case 2:
            return 5;
        case 1:
            return 9;
        default:
            return 0;
    }
}

// A repeat rule in the form the records can hold, with the end as "YYYY-MM-DD". The memberwise
// comparison is how writeTask notices a changed rule, so both sides have to be built by ruleOf.
struct Rule {
    QString kind = QStringLiteral("none");
    qint64 interval = 1;
    OptText end;

    bool operator==(const Rule &) const = default;
};

// libical ends these lists with a marker value, so a marker in first place means the rule has no
// such part.
bool emptyList(const short *list) {
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

QList<int> weekdaysOf(const icalrecurrencetype &r) {
    QList<int> days;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // A weekday with a position, such as 2MO for the second Monday, can't be held. The list
        // {-1} is neither empty nor equal to a list heldRule looks for, so the rule is turned down
        // there.
        if (icalrecurrencetype_day_position(r.by_day[i]) != 0) return {-1};
        days.append(static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i])));
    }
    // Sorted so that BYDAY=FR,MO and BYDAY=MO,FR compare equal.
    std::sort(days.begin(), days.end());
    return days;
}

// The rule the records can hold, or none.
std::optional<Rule> heldRule(const icalrecurrencetype &r, const std::optional<QDate> &due) {
    // COUNT and these BY parts have no place in the records. Dropping them quietly would change
    // when the task repeats, so the whole rule is turned down and readTodo keeps it as a foreign
    // one.
    if (r.count != 0 || !emptyList(r.by_second) || !emptyList(r.by_minute) || !emptyList(r.by_hour) ||
        !emptyList(r.by_year_day) || !emptyList(r.by_week_no) || !emptyList(r.by_month) ||
        !emptyList(r.by_set_pos))
        return std::nullopt;
    Rule rule;
    const QList<int> days = weekdaysOf(r);
    // A monthly rule may name its day if that is the due date's own: with a due date on the 15th,
    // BYMONTHDAY=15 says no more than "monthly". BYMONTHDAY=15,30 or BYMONTHDAY=-1 does not pass.
    const bool plainMonth = emptyList(r.by_month_day) || (due && r.by_month_day[0] == due->day() &&
                                                          r.by_month_day[1] == ICAL_RECURRENCE_ARRAY_MAX);
    // libical numbers the days from Sunday (1); Qt from Monday (1).
    const int dueWeekday = due ? due->dayOfWeek() % 7 + 1 : 0;
    const int interval = std::max<int>(1, r.interval);
    switch (r.freq) {
        case ICAL_DAILY_RECURRENCE:
            if (!days.isEmpty() || !emptyList(r.by_month_day)) return std::nullopt;
            // INTERVAL=1 is "daily", and INTERVAL=3 becomes "custom" with interval 3. "custom"
            // counts in days, which is why the weekly and monthly cases accept no interval but 1.
            rule.kind = interval == 1 ? QStringLiteral("daily") : QStringLiteral("custom");
            rule.interval = interval;
            break;
        case ICAL_WEEKLY_RECURRENCE:
            if (interval != 1 || !emptyList(r.by_month_day)) return std::nullopt;
            // Days 2 to 6 are Monday to Friday. For a task due on a Sunday, dueWeekday is 7 % 7 +
            // 1 = 1, so BYDAY=SU is plain "weekly". Without a due date it is 0, which matches no
            // list.
            if (days == QList<int>{2, 3, 4, 5, 6})
                rule.kind = QStringLiteral("weekdays");
            else if (days.isEmpty() || days == QList<int>{dueWeekday})
                rule.kind = QStringLiteral("weekly");
            else
                return std::nullopt;
            break;
        case ICAL_MONTHLY_RECURRENCE:
            if (interval != 1 || !days.isEmpty() || !plainMonth) return std::nullopt;
            rule.kind = QStringLiteral("monthly");
            break;
        default:
            return std::nullopt;
    }
    // The end is held as a local day. An UNTIL in UTC is converted first: 20240310T225959Z is
    // 23:59:59 in a zone one hour ahead, so the end is 2024-03-10. Cutting the date off without
    // converting could give a neighbouring day.
    if (!icaltime_is_null_time(r.until)) {
        const icaltimetype u = r.until;
        QDate end(u.year, u.month, u.day);
        if (!icaltime_is_date(u)) {
            const QTime clock(u.hour, u.minute, u.second);
            end = (icaltime_is_utc(u) ? QDateTime(end, clock, QTimeZone::utc()).toLocalTime()
                                      : QDateTime(end, clock))
                      .date();
        }
        // An UNTIL that gives no valid day makes the rule a foreign one, rather than one that
        // repeats without end.
        if (!end.isValid()) return std::nullopt;
        rule.end = end.toString(Qt::ISODate);
    }
    return rule;
}

// A rough length of a rule's period in days, for the days a task with a rule
// the records cannot hold repeats by here (the server's rule stays the truth).
qint64 roughPeriodDays(const icalrecurrencetype &r) {
    // INTERVAL=2 with a weekly rule gives 14 days. The lower bound of 1 keeps the period from
    // being zero, and frequencies shorter than a day count as one day.
    const qint64 n = std::max<qint64>(1, r.interval);
    switch (r.freq) {
        case ICAL_DAILY_RECURRENCE:
            return n;
        case ICAL_WEEKLY_RECURRENCE:
            return 7 * n;
        case ICAL_MONTHLY_RECURRENCE:
            return 30 * n;
        case ICAL_YEARLY_RECURRENCE:
            return 365 * n;
        default:
            return 1;
    }
}

// An instance's time as text, for matching a RECURRENCE-ID or an EXDATE with
// an occurrence of the rule (both are written in the zone of the start).
QString instanceKey(const icaltimetype &t) {
    // 09:00 on 5 March 2024 gives "20240305T090000", with a Z added for UTC, and a whole day gives
    // "20240305". The keys are compared as text with no zone conversion, so the same instant
    // written in two zones does not match.
    QString day = QStringLiteral("%1%2%3")
                      .arg(t.year, 4, 10, QLatin1Char('0'))
                      .arg(t.month, 2, 10, QLatin1Char('0'))
                      .arg(t.day, 2, 10, QLatin1Char('0'));
    if (icaltime_is_date(t)) return day;
    return day + QStringLiteral("T%1%2%3%4")
                     .arg(t.hour, 2, 10, QLatin1Char('0'))
                     .arg(t.minute, 2, 10, QLatin1Char('0'))
                     .arg(t.second, 2, 10, QLatin1Char('0'))
                     .arg(icaltime_is_utc(t) ? QStringLiteral("Z") : QString());
}

// The overriding components of a recurring component in its calendar: the
// same UID with a RECURRENCE-ID.
QList<icalcomponent *> overridesOf(icalcomponent *master) {
    // Empty when the component stands outside a calendar or has no UID. The matches are returned
    // as a list, so callers may remove them from the calendar while they go through it.
    QList<icalcomponent *> out;
    icalcomponent *cal = icalcomponent_get_parent(master);
    const char *uid = icalcomponent_get_uid(master);
    if (!cal || !uid) return out;
    // An iterator of its own: the calendar's one may be walking it (a file being read).
    const icalcomponent_kind kind = icalcomponent_isa(master);
    for (icalcompiter it = icalcomponent_begin_component(cal, kind); icalcompiter_deref(&it);
         icalcompiter_next(&it)) {
        icalcomponent *o = icalcompiter_deref(&it);
        if (o != master && icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY) &&
            qstrcmp(icalcomponent_get_uid(o), uid) == 0)
            out.append(o);
    }
    return out;
}

// STATUS decides when there is one, and COMPLETED counts just in its absence. A cancelled
// occurrence counts as done too, so that openOccurrence passes over it.
bool isDone(icalcomponent *c) {
    if (icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY)) {
        const icalproperty_status s = icalcomponent_get_status(c);
        return s == ICAL_STATUS_COMPLETED || s == ICAL_STATUS_CANCELLED;
    }
    return icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY) != nullptr;
}

icaltimetype timeOf(icalproperty *p) {
    return icalvalue_get_datetimedate(icalproperty_get_value(p));
}

// One occurrence of a recurring task: its start (what a RECURRENCE-ID names:
// DTSTART's, or DUE's where the task has no start) and its due moment.
struct Occurrence {
    // The times are copies, but base points into the recurring component and is valid only as long
    // as that property is. Its TZID is what a RECURRENCE-ID written for the occurrence takes over.
    icaltimetype start = icaltime_null_time();
    icaltimetype due = icaltime_null_time();  // null when the task has no DUE
    icalproperty *base = nullptr;             // DTSTART, else DUE
    bool open = false;                        // false: every occurrence is done
};

// The first occurrence of the first RRULE that no override marks done and no
// EXDATE removes, else the last one the rule has.
std::optional<Occurrence> openOccurrence(icalcomponent *master) {
    // Gives nothing when there is no rule or no date to count from. With several RRULEs just the
    // first is followed.
    icalproperty *rrule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
    icalproperty *start = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    icalproperty *due = icalcomponent_get_first_property(master, ICAL_DUE_PROPERTY);
    Occurrence out;
    out.base = start ? start : due;
    if (!rrule || !out.base) return std::nullopt;
    const icaltimetype base = timeOf(out.base);
    if (icaltime_is_null_time(base)) return std::nullopt;
    // How far the due moment lies after the start.
    int dueOffset = 0;
    // The distance is measured once and then applied to each occurrence. A start on 1 March at
    // 09:00 and a due time on 2 March at 10:00 give 90000 seconds.
    if (start && due) {
        const icaltimetype d = timeOf(due);
        dueOffset = static_cast<int>(icaltime_as_timet(d) - icaltime_as_timet(base));
    }
    // Collects the keys of the instances to pass over: overrides that are done and the dates
    // EXDATE takes out. An override that is still open is not added, so its occurrence can be the
    // one found.
    QSet<QString> done;
    for (icalcomponent *o : overridesOf(master)) {
        if (isDone(o)) done.insert(instanceKey(icalcomponent_get_recurrenceid(o)));
    }
    forEachProperty(master, ICAL_EXDATE_PROPERTY,
                    [&](icalproperty *p) { done.insert(instanceKey(icalproperty_get_exdate(p))); });
    icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rrule), base);
    if (!it) return std::nullopt;
    // Each step passes an instance that is done, so the walk ends after as many.
    qsizetype steps = done.size() + 1;
    // With two instances done there are three steps: at worst the first two are passed and the
    // third is open. The bound matters for rules without an end, whose iterator would go on
    // producing dates. When the rule runs out first, start stays at its last instance and open
    // stays false.
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && steps-- > 0;
         t = icalrecur_iterator_next(it)) {
        // Zone and date flag are taken from the base so that the instance has the same form as the
        // start. The flag matters to instanceKey, which leaves the clock out for a whole day.
        t.zone = base.zone;
        t.is_date = base.is_date;
        out.start = t;
        if (!done.contains(instanceKey(t))) {
            out.open = true;
            break;
        }
    }
    icalrecur_iterator_free(it);
    // A rule that produces no instance falls back to the task's own date, with open still false.
    if (icaltime_is_null_time(out.start)) out.start = base;
    // For a task without DTSTART the base is DUE itself, so the offset is 0 and the instance is
    // the due moment.
    if (due) {
        out.due = out.start;
        if (dueOffset != 0) out.due = icaltime_add(out.start, icaldurationtype_from_int(dueOffset));
    }
    return out;
}

// A property of `kind` holding `value`, in the zone `like` names.
icalproperty *timeProperty(icalproperty_kind kind, const icaltimetype &value, icalproperty *like) {
    // The clock digits are not converted, so the value must already be in the zone of `like`. The
    // TZID is cloned because `like` keeps its own parameter. The caller owns the result until it
    // adds it to a component.
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(
        p, icaltime_is_date(value) ? icalvalue_new_date(value) : icalvalue_new_datetime(value));
    if (icalparameter *tzid = icalproperty_get_first_parameter(like, ICAL_TZID_PARAMETER))
        icalproperty_add_parameter(p, icalparameter_new_clone(tzid));
    return p;
}

// Brings a record's rule to one form, so that records that mean the same compare equal. The
// interval counts just for "custom": a weekly task with interval 4 equals one with interval 1, and
// "none" ignores the end date as well.
Rule ruleOf(const Task &t) {
    Rule r;
    r.kind = t.recurrence.isEmpty() ? QStringLiteral("none") : t.recurrence;
    if (r.kind == QLatin1String("none")) return r;
    if (r.kind == QLatin1String("custom")) r.interval = std::max<qint64>(1, t.recurrence_interval);
    if (hasValue(t.recurrence_end_date)) r.end = dayOf(*t.recurrence_end_date);
    return r;
}

// The counterpart of heldRule. For "none" or a kind it doesn't know it returns null, which makes
// replaceProperty remove the old rule and add nothing.
icalproperty *ruleProperty(const Rule &rule, const Task &task) {
    icalrecurrencetype r;
    // Puts the end marker into the BY lists and sets the interval to 1; the branches below rely on
    // both and fill in just what differs.
    icalrecurrencetype_clear(&r);
    if (rule.kind == QLatin1String("daily") || rule.kind == QLatin1String("custom")) {
        r.freq = ICAL_DAILY_RECURRENCE;
        // libical keeps the interval in a short, so larger values are capped at 32767 instead of
        // wrapping round.
        r.interval = static_cast<short>(std::min<qint64>(rule.interval, SHRT_MAX));
    } else if (rule.kind == QLatin1String("weekly") || rule.kind == QLatin1String("weekdays")) {
        r.freq = ICAL_WEEKLY_RECURRENCE;
        if (rule.kind == QLatin1String("weekdays")) {
            const icalrecurrencetype_weekday days[] = {ICAL_MONDAY_WEEKDAY, ICAL_TUESDAY_WEEKDAY,
                                                       ICAL_WEDNESDAY_WEEKDAY, ICAL_THURSDAY_WEEKDAY,
                                                       ICAL_FRIDAY_WEEKDAY};
            for (int i = 0; i < 5; ++i) r.by_day[i] = static_cast<short>(days[i]);
            // The list needs its end marker after the five days, since readers such as weekdaysOf
            // go on until they meet it.
            r.by_day[5] = ICAL_RECURRENCE_ARRAY_MAX;
        }
    } else if (rule.kind == QLatin1String("monthly")) {
        r.freq = ICAL_MONTHLY_RECURRENCE;
    } else {
        return nullptr;
    }
    if (rule.end) {
        const QDate end = QDate::fromString(*rule.end, Qt::ISODate);
        // The UNTIL has to be of the same type as the task's date. Taking the last second of the
        // day keeps an occurrence at 18:00 on the end date inside the rule, and heldRule turns the
        // moment back into the same local day.
        if (hasValue(task.due_time)) {
            // With a due time the end is a moment in UTC: the last second of that local day.
            r.until = utcTime(QDateTime(end, QTime(23, 59, 59)));
        } else {
            r.until = icaltime_null_date();
            r.until.year = end.year();
            r.until.month = end.month();
            r.until.day = end.day();
        }
    }
    return icalproperty_new_rrule(r);
}

// Minutes before the due moment of a VALARM, when its trigger is relative
// to the due moment and not after it.
std::optional<qint64> reminderOf(icalcomponent *alarm, bool isEvent, bool hasStart) {
    icalproperty *p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!p) return std::nullopt;
    const icaltriggertype trigger = icalproperty_get_trigger(p);
    // An alarm at a fixed moment does not move with the due date, so it is no reminder in the
    // records' sense.
    if (!icaltime_is_null_time(trigger.time)) return std::nullopt;
    icalparameter *related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
    // Without a RELATED parameter a trigger counts from the start, which is the standard's
    // default.
    const bool toEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
    // A task's due moment is its end; its start stands for it only when it has none of its own.
    const bool toDue = isEvent ? !toEnd : (toEnd || !hasStart);
    // An event is due at its start, so a trigger on its end is passed over. For a task with a
    // DTSTART, a trigger without RELATED=END counts from that start and is passed over too.
    if (!toDue) return std::nullopt;
    const int seconds = icaldurationtype_as_int(trigger.duration);
    // A trigger of -PT15M is -900 seconds and gives 15. Part minutes are cut off, so 90 seconds
    // before gives 1. Zero is allowed and means at the due moment itself.
    if (seconds > 0) return std::nullopt;
    return static_cast<qint64>(-seconds / 60);
}

// Sorted so that the same two reminders in swapped slots compare equal and writeTask leaves the
// alarms as they are.
QList<qint64> remindersOf(const Task &t) {
    QList<qint64> out;
    if (t.reminder_1) out.append(*t.reminder_1);
    if (t.reminder_2) out.append(*t.reminder_2);
    std::sort(out.begin(), out.end());
    return out;
}

icalcomponent *alarmComponent(qint64 minutes, const QString &title) {
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    // Negative means before: 15 minutes become -900 seconds. RELATED=END ties the alarm to the due
    // moment even when the task has a DTSTART, so reminderOf recognises it on the next read.
    trigger.duration = icaldurationtype_from_int(static_cast<int>(-minutes * 60));
    icalproperty *p = icalproperty_new_trigger(trigger);
    icalproperty_add_parameter(p, icalparameter_new_related(ICAL_RELATED_END));
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    // A DISPLAY alarm must have a description, so a task without a title gets a fixed one.
    const QByteArray description = (title.isEmpty() ? QStringLiteral("Reminder") : title).toUtf8();
    icalcomponent_add_property(alarm, icalproperty_new_description(description.constData()));
    icalcomponent_add_property(alarm, p);
    return alarm;
}

// Looks for "#name" in the title and the notes, ignoring case, so a mark typed as "#Home" covers
// the category "home".
bool mentions(const QString &title, const OptText &notes, const QString &name) {
    const QString needle = QLatin1Char('#') + name.toLower();
    return title.toLower().contains(needle) || notes.value_or(QString()).toLower().contains(needle);
}

// The line of marks reading adds to the notes for the categories the title
// and the notes do not mention.
QString marksLine(const QString &title, const OptText &notes, const QStringList &categories) {
    // With the title "Buy milk #shop" and the categories Shop and Home the result is "#Home". The
    // order of the categories is kept, which notesWithoutMarks relies on when it compares the line
    // as a whole.
    QStringList marks;
    for (const QString &c : categories) {
        if (!mentions(title, notes, c)) marks.append(QLatin1Char('#') + c);
    }
    return marks.join(QLatin1Char(' '));
}

// The notes without the line of marks reading added, so that the notes a
// client shows do not fill up with marks it has in CATEGORIES already.
OptText notesWithoutMarks(const QString &title, const OptText &notes, const QStringList &categories) {
    if (!hasValue(notes)) return std::nullopt;
    const qsizetype cut = notes->lastIndexOf(QLatin1Char('\n'));
    // For the notes "Call first", a line break and "#Home", the body is "Call first" and the last
    // line "#Home". Notes of a single line have no body, and that line is the one compared.
    const OptText body = cut < 0 ? OptText() : OptText(notes->left(cut));
    const QString last = cut < 0 ? *notes : notes->mid(cut + 1);
    // The last line goes only if it is exactly what marksLine gives for the body and these
    // categories. With the category Home, a line "see #Home" differs and stays.
    if (categories.isEmpty() || last != marksLine(title, body, categories)) return notes;
    return hasValue(body) ? body : std::nullopt;
}

// Lets two lists of names compare equal whatever their order, case or repeats.
QSet<QString> folded(const QStringList &names) {
    QSet<QString> out;
    for (const QString &n : names) out.insert(n.toLower());
    return out;
}

// Turns an empty string into "no value", so that a missing property and an empty one compare the
// same.
OptText optional(const QString &value) {
    return value.isEmpty() ? OptText() : OptText(value);
}

// Called after a real change: both times tell other clients that the component is newer. They come
// from the same moment, so they agree with each other.
void stamp(icalcomponent *c, const QDateTime &now) {
    const icaltimetype t = utcTime(now);
    replaceProperty(c, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(t));
    replaceProperty(c, ICAL_LASTMODIFIED_PROPERTY, icalproperty_new_lastmodified(t));
}

// STATUS, COMPLETED and a PERCENT-COMPLETE that would contradict them.
void writeStatus(icalcomponent *c, qint64 status, const QDateTime &now) {
    // This pointer stays valid through the replacements below, as they remove properties of other
    // kinds. An existing percentage is adjusted, but none is added.
    icalproperty *percent = icalcomponent_get_first_property(c, ICAL_PERCENTCOMPLETE_PROPERTY);
    if (status == 1) {
        replaceProperty(c, ICAL_STATUS_PROPERTY, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        replaceProperty(c, ICAL_COMPLETED_PROPERTY, icalproperty_new_completed(utcTime(now)));
        if (percent) icalproperty_set_percentcomplete(percent, 100);
        return;
    }
    replaceProperty(c, ICAL_STATUS_PROPERTY, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    removeProperties(c, ICAL_COMPLETED_PROPERTY);
    // Just a full percentage contradicts an open task; one of 40 says something about progress and
    // is kept.
    if (percent && icalproperty_get_percentcomplete(percent) >= 100)
        removeProperties(c, ICAL_PERCENTCOMPLETE_PROPERTY);
}

// Marks the open occurrence of a recurring component done as other clients
// do: an overriding component with its RECURRENCE-ID and STATUS:COMPLETED
// beside the series, whose rule stays as it is. Returns whether it did.
bool completeOccurrence(icalcomponent *master, const QDateTime &now) {
    // Nothing is done for a component outside a calendar, since the override has to be put beside
    // it, or when no occurrence is open.
    icalcomponent *cal = icalcomponent_get_parent(master);
    const auto occurrence = openOccurrence(master);
    if (!cal || !occurrence || !occurrence->open) return false;
    const QString key = instanceKey(occurrence->start);
    // The occurrence may have an override already, for example one moved to another day. That one
    // is marked, because a second component with the same UID and RECURRENCE-ID would describe the
    // same occurrence twice.
    for (icalcomponent *o : overridesOf(master)) {
        if (instanceKey(icalcomponent_get_recurrenceid(o)) == key) {
            writeStatus(o, 1, now);
            stamp(o, now);
            return true;
        }
    }
    // The clone brings the UID that ties it to the series, along with title, notes and categories
    // as they are now. One occurrence does not repeat, so the parts that describe repetition are
    // taken out.
    icalcomponent *o = icalcomponent_new_clone(master);
    for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY})
        removeProperties(o, kind);
    QList<icalcomponent *> alarms;
    for (icalcomponent *a = icalcomponent_get_first_component(o, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(o, ICAL_VALARM_COMPONENT))
        alarms.append(a);
    // A finished occurrence must not ring. The alarms are collected before they are removed, to
    // keep the walk above intact.
    for (icalcomponent *a : std::as_const(alarms)) {
        icalcomponent_remove_component(o, a);
        icalcomponent_free(a);
    }
    // The RECURRENCE-ID takes its form and zone from the date the rule counts from. instanceKey
    // compares it as text with the rule's instances, so in another zone the occurrence would still
    // look open.
    icalcomponent_add_property(o,
                               timeProperty(ICAL_RECURRENCEID_PROPERTY, occurrence->start, occurrence->base));
    // The clone still carries the first occurrence's dates, so start and due are moved to this
    // one. A property the series lacks is not added.
    if (icalproperty *start = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY))
        replaceProperty(o, ICAL_DTSTART_PROPERTY,
                        timeProperty(ICAL_DTSTART_PROPERTY, occurrence->start, start));
    if (icalproperty *due = icalcomponent_get_first_property(master, ICAL_DUE_PROPERTY))
        replaceProperty(o, ICAL_DUE_PROPERTY, timeProperty(ICAL_DUE_PROPERTY, occurrence->due, due));
    writeStatus(o, 1, now);
    stamp(o, now);
    // The calendar owns the override from here on.
    icalcomponent_add_component(cal, o);
    return true;
}

// Without a calendar overridesOf returns an empty list, so cal is not used when it is null.
void removeOverrides(icalcomponent *master) {
    icalcomponent *cal = icalcomponent_get_parent(master);
    for (icalcomponent *o : overridesOf(master)) {
        icalcomponent_remove_component(cal, o);
        icalcomponent_free(o);
    }
}

// An empty value removes the property instead of leaving an empty one behind.
void writeText(icalcomponent *c, icalproperty_kind kind, const OptText &value) {
    if (!hasValue(value)) {
        removeProperties(c, kind);
        return;
    }
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(value->toUtf8().constData()));
    replaceProperty(c, kind, p);
}

// A copy of the VTIMEZONE written for a zone of the system's database, under
// the zone's plain name, as the date-times refer to it, and from 1970 on
// only; made once per zone (truncating expands the zone's rules).
icalcomponent *zoneComponent(const QByteArray &id) {
    // The lock is held for the whole function, libical calls included, so that two threads neither
    // build the same zone at once nor change the table while the other reads it.
    static QMutex mutex;
    static QHash<QByteArray, icalcomponent *> made;  // kept for the life of the program
    const QMutexLocker lock(&mutex);
    auto it = made.constFind(id);
    if (it == made.cend()) {
        icaltimezone *zone = icaltimezone_get_builtin_timezone(id.constData());
        // An id libical doesn't know is not remembered, so it is looked up anew next time.
        if (!zone) return nullptr;
        icalcomponent *vtz = icalcomponent_new_clone(icaltimezone_get_component(zone));
        // libical's own TZID carries a prefix. A date-time finds its zone by comparing names, so
        // the definition has to bear the id it was asked for.
        if (icalproperty *p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
            icalproperty_set_tzid(p, id.constData());
        removeProperties(vtz, ICAL_X_PROPERTY);
        // Cuts off the rules before second 0 of 1970; the null end time leaves the later ones in
        // place.
        icaltimezone_truncate_vtimezone(vtz, icaltime_from_timet_with_zone(0, 0, utcZone()),
                                        icaltime_null_time(), 0);
        it = made.insert(id, vtz);
    }
    // The caller gets a copy of its own to put into a calendar, while the stored one stays with
    // the table for later calls.
    return icalcomponent_new_clone(*it);
}

}  // namespace

// Empty for UTC and for a zone libical can't describe, since no VTIMEZONE could be written for the
// latter. momentProperty then writes the moment in UTC.
QString localZoneId() {
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id.isEmpty() || id == "UTC" || !icaltimezone_get_builtin_timezone(id.constData())) return {};
    return QString::fromUtf8(id);
}

// Names a component in error messages by its UID, or by its title when it has none.
QString componentName(icalcomponent *c) {
    const QString uid = text(icalcomponent_get_uid(c));
    return uid.isEmpty() ? text(icalcomponent_get_summary(c)) : uid;
}

Result<TodoFields> readTodo(icalcomponent *c) {
    const icalcomponent_kind kind = icalcomponent_isa(c);
    // The first problem found ends the reading with an error, so a caller gets either complete
    // fields or none.
    if (kind != ICAL_VTODO_COMPONENT && kind != ICAL_VEVENT_COMPONENT)
        return failure(QStringLiteral("%1 \"%2\": not a task").arg(kindName(c), componentName(c)));
    // libical drops a property it cannot read and leaves a note of it in its place.
    if (icalproperty *e = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY)) {
        // Picks the property's name out of libical's message; if the wording doesn't fit, the
        // error just says "property". Failing here keeps a dropped value from passing for one that
        // was not set.
        static const QRegularExpression named(QStringLiteral("in ([A-Za-z0-9-]+) property"));
        const QString message = text(icalproperty_get_xlicerror(e));
        const auto m = named.match(message);
        return propertyError(c, m.hasMatch() ? m.captured(1) : QStringLiteral("property"), message.trimmed());
    }
    TodoFields out;
    out.isEvent = kind == ICAL_VEVENT_COMPONENT;
    Task &t = out.task;
    t.id = text(icalcomponent_get_uid(c));
    t.title = text(icalcomponent_get_summary(c));
    t.description = optional(text(icalcomponent_get_description(c)));

    // An event is read as due at its start, and its DTEND plays no part.
    const icalproperty_kind dueKind = out.isEvent ? ICAL_DTSTART_PROPERTY : ICAL_DUE_PROPERTY;
    if (icalproperty *due = icalcomponent_get_first_property(c, dueKind)) {
        const auto m = readMoment(c, due, out.isEvent ? QStringLiteral("DTSTART") : QStringLiteral("DUE"));
        if (!m) return failure(m.error());
        t.due_date = m.value().date;
        t.due_time = m.value().time;
    }
    if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY)) {
        const int value = icalproperty_get_priority(p);
        if (value < 0 || value > 9)
            return propertyError(c, QStringLiteral("PRIORITY"), QStringLiteral("not 0 to 9"));
        t.priority = priorityFromIcal(value);
    }
    if (!out.isEvent) {
        // STATUS decides when present, and of its values just COMPLETED makes the task done here.
        // An event's status keeps the record's default.
        const bool completed = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY)
                                   ? icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED
                                   : icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY) != nullptr;
        t.status = completed ? 1 : 0;
    }

    QStringList rules;
    // The text form is collected because a rule the records can't hold is passed on as text in
    // foreignRule.
    forEachProperty(c, ICAL_RRULE_PROPERTY,
                    [&](icalproperty *p) { rules.append(takeText(icalproperty_get_value_as_string_r(p))); });
    // Just a single rule can be held. Several together become foreign at once, joined one to a
    // line.
    if (rules.size() == 1) {
        icalproperty *p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
        // The due date has to be read before this point, because heldRule compares the rule's
        // weekday or day of the month with it.
        const std::optional<QDate> due =
            t.due_date ? std::optional(QDate::fromString(*t.due_date, Qt::ISODate)) : std::nullopt;
        if (const auto rule = heldRule(icalproperty_get_rrule(p), due)) {
            t.recurrence = rule->kind;
            t.recurrence_interval = rule->interval;
            t.recurrence_end_date = rule->end;
        } else {
            out.foreignRule = rules.first();
        }
    } else if (!rules.isEmpty()) {
        out.foreignRule = rules.join(QLatin1Char('\n'));
    }
    if (out.foreignRule && !out.isEvent) {
        // Kept on the server as it is; here the task repeats by a rough
        // period, and its date and state are those of its open occurrence.
        t.recurrence = QStringLiteral("custom");
        // Comes from the first rule alone, even when there are several. A yearly rule gives 365,
        // which writeTask later recognises as unchanged.
        t.recurrence_interval =
            roughPeriodDays(icalproperty_get_rrule(icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)));
        t.recurrence_end_date.reset();
        // A series that is itself marked done keeps its own status and date. Otherwise the task is
        // open as long as one occurrence is, and shows that occurrence's due moment instead of the
        // first one's.
        if (const auto occurrence = openOccurrence(c); occurrence && !isDone(c)) {
            t.status = occurrence->open ? 0 : 1;
            if (icalproperty *due = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY)) {
                // A property made for the moment, so that readMoment can do its conversion to
                // local time for the occurrence as well. It belongs to no component and is freed
                // before the result is checked, so the error path doesn't leak it.
                icalproperty *at = timeProperty(ICAL_DUE_PROPERTY, occurrence->due, due);
                const auto m = readMoment(c, at, QStringLiteral("DUE"));
                icalproperty_free(at);
                if (!m) return failure(m.error());
                t.due_date = m.value().date;
                t.due_time = m.value().time;
            }
        }
    }

    QList<qint64> reminders;
    const bool hasStart = !out.isEvent && icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
    for (icalcomponent *a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(c, ICAL_VALARM_COMPONENT)) {
        // The records have two slots, so further reminders are passed over, as are alarms
        // reminderOf can't express. They stay in the component.
        if (const auto r = reminderOf(a, out.isEvent, hasStart); r && reminders.size() < 2)
            reminders.append(*r);
    }
    if (!reminders.isEmpty()) t.reminder_1 = reminders.value(0);
    if (reminders.size() > 1) t.reminder_2 = reminders.value(1);

    // Names that differ just in case count once, in the first spelling met.
    forEachProperty(c, ICAL_CATEGORIES_PROPERTY, [&](icalproperty *p) {
        const QString name = text(icalproperty_get_categories(p)).trimmed();
        if (!name.isEmpty() && !folded(out.categories).contains(name.toLower())) out.categories.append(name);
    });
    // A relation without RELTYPE means the parent by the standard's default. The first parent with
    // a UID wins; siblings and children are passed over.
    forEachProperty(c, ICAL_RELATEDTO_PROPERTY, [&](icalproperty *p) {
        icalparameter *type = icalproperty_get_first_parameter(p, ICAL_RELTYPE_PARAMETER);
        if (out.parentUid || (type && icalparameter_get_reltype(type) != ICAL_RELTYPE_PARENT)) return;
        out.parentUid = optional(text(icalproperty_get_relatedto(p)));
    });
    forEachProperty(c, ICAL_X_PROPERTY, [&](icalproperty *p) {
        if (qstrcmp(icalproperty_get_x_name(p), ProjectProperty) == 0)
            t.project_id = optional(text(icalproperty_get_x(p)));
    });

    // Needs title, notes and categories to be complete, so it comes last. With the notes "2
    // litres" and the category Shop the description becomes "2 litres" and a second line "#Shop".
    // notesWithoutMarks takes that line off again before writing.
    const QString marks = marksLine(t.title, t.description, out.categories);
    if (!marks.isEmpty()) t.description = hasValue(t.description) ? *t.description + u'\n' + marks : marks;
    return out;
}

bool writeTask(icalcomponent *c, const Task &task, const QStringList &categories, const QDateTime &now) {
    // The component as it stands is the measure for each field below. Comparing in the records'
    // form leaves values alone that merely lose detail there, such as the seconds of a due time.
    const auto read = readTodo(c);
    // A component that cannot be read is put right in every field of ours.
    const std::optional<TodoFields> was = read ? std::optional(read.value()) : std::nullopt;
    const Task *old = was ? &was->task : nullptr;
    bool changed = false;
    bool pendingCompletion = false;

    if (!old || old->title != task.title) {
        icalcomponent_set_summary(c, task.title.toUtf8().constData());
        changed = true;
    }
    // Both sides carry the line of marks here, so it makes no difference by itself. It is taken
    // off just before the notes are written.
    if (!old ||
        optional(old->description.value_or(QString())) != optional(task.description.value_or(QString()))) {
        writeText(c, ICAL_DESCRIPTION_PROPERTY, notesWithoutMarks(task.title, task.description, categories));
        changed = true;
    }
    // A time counts only together with a date. ISO dates and "HH:MM" sort as text in the order of
    // time, so the same pairs also serve to tell which due moment is later.
    const auto dueOf = [](const Task &t) {
        return std::pair(hasValue(t.due_date) ? dayOf(*t.due_date) : QString(),
                         hasValue(t.due_date) ? t.due_time.value_or(QString()) : QString());
    };
    // A rule the records cannot hold is the server's: the series keeps its
    // rule, dates and state, and completing the task here completes its open
    // occurrence (its state or its date moved on). A record that reads as not
    // recurring (written before such rules read as custom) keeps it too.
    const bool foreign = was && was->foreignRule && !was->isEvent;
    // A yearly rule reads as custom with 365 days. As long as the record still says that, or says
    // nothing of repeating, the rule is kept; a change to weekly is a new rule and replaces it.
    const bool keepForeign =
        foreign && (ruleOf(task) == ruleOf(*old) || ruleOf(task).kind == QLatin1String("none"));
    const bool seriesDone = keepForeign && isDone(c);
    if (keepForeign && !seriesDone && old->status == 0) {
        // Moving on to the next date is how a finished occurrence shows in the record: if the open
        // one is due on 5 March and the task now says 12 March, the one of 5 March is completed.
        // An earlier date completes nothing.
        const bool later = hasValue(task.due_date) && (!hasValue(old->due_date) || dueOf(task) > dueOf(*old));
        if (task.status == 1 || later) pendingCompletion = true;
    }
    if (keepForeign) {
        // The series as a whole was marked done and the task is open again, so the series is
        // reopened. Its rule and dates stay.
        if (seriesDone && task.status == 0) {
            writeStatus(c, 0, now);
            changed = true;
        }
    } else if (!old || dueOf(*old) != dueOf(task)) {
        // The old DUE goes with its zone, and the new one is written in the local zone. Without a
        // due date it is just removed.
        removeProperties(c, ICAL_DUE_PROPERTY);
        if (hasValue(task.due_date))
            icalcomponent_add_property(
                c, momentProperty(icalproperty_new(ICAL_DUE_PROPERTY), *task.due_date, task.due_time));
        changed = true;
    }
    if (!old || old->priority != task.priority) {
        const int p = priorityToIcal(task.priority);
        replaceProperty(c, ICAL_PRIORITY_PROPERTY, p ? icalproperty_new_priority(p) : nullptr);
        changed = true;
    }
    if (!keepForeign && (!old || old->status != task.status)) {
        writeStatus(c, task.status, now);
        changed = true;
    }
    if (!keepForeign && (!old || ruleOf(*old) != ruleOf(task))) {
        // Another rule given here replaces the server's, and the instances it named go with it.
        if (foreign) removeOverrides(c);
        // For a task that no longer repeats ruleProperty gives null, so the old rule is removed
        // and none is added.
        replaceProperty(c, ICAL_RRULE_PROPERTY, ruleProperty(ruleOf(task), task));
        changed = true;
    }
    if (!old || remindersOf(*old) != remindersOf(task)) {
        // Alarms of ours are those relative to the due moment; the others stay.
        const bool hasStart = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY) != nullptr;
        // reminderOf picks out the alarms that can be rebuilt from the record, and those are
        // replaced as a group. Alarms at a fixed time or after the due moment remain.
        QList<icalcomponent *> ours;
        for (icalcomponent *a = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT); a;
             a = icalcomponent_get_next_component(c, ICAL_VALARM_COMPONENT)) {
            if (reminderOf(a, false, hasStart)) ours.append(a);
        }
        for (icalcomponent *a : std::as_const(ours)) {
            icalcomponent_remove_component(c, a);
            icalcomponent_free(a);
        }
        QList<qint64> reminders = remindersOf(task);
        // Drops a reminder set twice; this works because remindersOf returns them sorted, so equal
        // ones are neighbours.
        reminders.erase(std::unique(reminders.begin(), reminders.end()), reminders.end());
        for (qint64 m : std::as_const(reminders))
            icalcomponent_add_component(c, alarmComponent(m, task.title));
        changed = true;
    }
    // A change in order or case alone is not written.
    if (!was || folded(was->categories) != folded(categories)) {
        removeProperties(c, ICAL_CATEGORIES_PROPERTY);
        for (const QString &name : categories)
            icalcomponent_add_property(c, icalproperty_new_categories(name.toUtf8().constData()));
        changed = true;
    }
    // An unchanged component keeps its old times, so it doesn't look newer to other clients than
    // it is.
    if (changed) stamp(c, now);
    // Last, so that the occurrence takes the series' fields as just written.
    if (pendingCompletion && completeOccurrence(c, now)) changed = true;
    return changed;
}

// Works like writeTask for the three fields a subtask has: each is written if it differs, or if
// the component could not be read.
bool writeSubtask(icalcomponent *c, const Subtask &subtask, const QString &parentUid, const QDateTime &now) {
    const auto read = readTodo(c);
    bool changed = false;
    if (!read || read.value().task.title != subtask.title) {
        icalcomponent_set_summary(c, subtask.title.toUtf8().constData());
        changed = true;
    }
    if (!read || read.value().task.status != subtask.status) {
        writeStatus(c, subtask.status, now);
        changed = true;
    }
    if (!read || read.value().parentUid != OptText(parentUid)) {
        // Just the relations that name a parent are replaced, among them those without a RELTYPE;
        // links to siblings or children stay. They are collected first because removing them would
        // disturb the walk.
        QList<icalproperty *> parents;
        forEachProperty(c, ICAL_RELATEDTO_PROPERTY, [&](icalproperty *p) {
            icalparameter *type = icalproperty_get_first_parameter(p, ICAL_RELTYPE_PARAMETER);
            if (!type || icalparameter_get_reltype(type) == ICAL_RELTYPE_PARENT) parents.append(p);
        });
        for (icalproperty *p : std::as_const(parents)) {
            icalcomponent_remove_property(c, p);
            icalproperty_free(p);
        }
        icalproperty *p = icalproperty_new_relatedto(parentUid.toUtf8().constData());
        icalproperty_add_parameter(p, icalparameter_new_reltype(ICAL_RELTYPE_PARENT));
        icalcomponent_add_property(c, p);
        changed = true;
    }
    if (changed) stamp(c, now);
    return changed;
}

// The new component stands outside a calendar and has no DTSTAMP yet; writeTask or writeSubtask
// adds that with the first change.
IcalComponent newTodo(const QString &uid) {
    IcalComponent c(icalcomponent_new(ICAL_VTODO_COMPONENT));
    icalcomponent_set_uid(c.get(), uid.toUtf8().constData());
    return c;
}

// Keeps the order of the tags. Blank names are skipped, and of names that differ just in case the
// first tag the task mentions is taken.
QStringList categoriesOf(const Task &task, const QList<Tag> &tags) {
    QStringList out;
    QSet<QString> seen;
    for (const Tag &tag : tags) {
        const QString key = tag.name.trimmed().toLower();
        if (key.isEmpty() || seen.contains(key) || !mentionsTag(task, tag)) continue;
        seen.insert(key);
        out.append(tag.name.trimmed());
    }
    return out;
}

Result<IcalComponent> parseCalendar(const QByteArray &bytes) {
    IcalComponent root(icalparser_parse_string(bytes.constData()));
    if (!root) return failure(QStringLiteral("not an iCalendar file"));
    if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        // Several calendars in one text: only the first is read.
        icalcomponent *first = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
        if (!first) return failure(QStringLiteral("not an iCalendar file"));
        // Detached before the reset, because resetting frees the old root with whatever still
        // hangs on it.
        icalcomponent_remove_component(root.get(), first);
        root.reset(first);
    }
    if (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return failure(QStringLiteral("not an iCalendar file: no VCALENDAR"));
    return root;
}

IcalComponent newCalendar() {
    IcalComponent cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    // VERSION and PRODID are both required in a calendar.
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(),
                               icalproperty_new_prodid("-//Vantrel//Vantrel " VANTREL_VERSION "//EN"));
    return cal;
}

QByteArray calendarText(icalcomponent *cal) {
    // Adds to the calendar it is given, so the caller's tree may hold more zones afterwards. Names
    // are gathered in a set, so a zone shared by many tasks is added once, and after the walk, so
    // the calendar isn't changed while it is being walked.
    QSet<QByteArray> zones;
    for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
        for (icalproperty_kind kind : {ICAL_DUE_PROPERTY, ICAL_DTSTART_PROPERTY}) {
            forEachProperty(c, kind, [&](icalproperty *p) {
                if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
                    zones.insert(QByteArray(icalparameter_get_tzid(tzid)));
            });
        }
    }
    for (const QByteArray &id : std::as_const(zones)) {
        // A definition that came with the calendar is kept as it is. For a name libical doesn't
        // know, zoneComponent gives null and the text goes out without a definition.
        if (icalcomponent_get_timezone(cal, id.constData())) continue;
        if (icalcomponent *vtz = zoneComponent(id)) icalcomponent_add_component(cal, vtz);
    }
    return QByteArray(takeText(icalcomponent_as_ical_string_r(cal)).toUtf8());
}

}  // namespace vantrel
