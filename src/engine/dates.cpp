#include "dates.h"

#include "catalogue.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>

#include <memory>
#include <optional>

namespace vantrel {

namespace {

// The three "-"-separated numbers of a date text, when it is exactly that.
struct DateParts {
    qint64 year;
    qint64 month;
    qint64 day;
};

// Parsed by hand: the lists call this for every row and day they show.
std::optional<DateParts> splitDateParts(QStringView text) {
    qint64 values[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c == u'-') {
            // Plain digits only: no signs, blanks or a trailing "T10:00".
            if (digits == 0 || ++part > 2) return std::nullopt;
            digits = 0;
            continue;
        }
        // At most nine digits a part, so the number always fits.
        if (c < u'0' || c > u'9' || ++digits > 9) return std::nullopt;
        values[part] = values[part] * 10 + (c.unicode() - u'0');
    }
    if (part != 2 || digits == 0) return std::nullopt;
    return DateParts{values[0], values[1], values[2]};
}

// The day part of a stored date, without copying it.
QStringView dayView(QStringView date) {
    const qsizetype t = date.indexOf(QLatin1Char('T'));
    return t < 0 ? date : date.left(t);
}

QDate strictDate(QStringView day) {
    const auto parts = splitDateParts(day);
    if (!parts || parts->month > 12 || parts->day > 31) return {};
    return QDate(int(parts->year), int(parts->month), int(parts->day));
}

// A calendar day from year, month and day numbers where a month or day beyond
// its range carries over (month 13 is January of the next year, 31 April is
// 1 May, day 0 is the last day of the month before).
QDate carriedDate(qint64 year, qint64 month, qint64 day) {
    // Far beyond any calendar a user could mean; keeps the sums below in range.
    constexpr qint64 limit = 1'000'000'000;
    const qint64 monthIndex = month - 1;
    const qint64 yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const qint64 y = year + yearCarry;
    const int m = int(monthIndex - yearCarry * 12) + 1;
    if (y < -limit || y > limit || y == 0) return {};
    const QDate first(int(y), m, 1);
    return first.isValid() ? first.addDays(day - 1) : QDate();
}

QDate startOfPattern(const QString &start, const QDateTime &now) {
    if (const auto parts = splitDateParts(start)) {
        const QDate base = carriedDate(parts->year, parts->month, parts->day);
        if (base.isValid()) return base;
    }
    return now.toLocalTime().date();
}

bool isWeekend(const QDate &day) {
    return day.dayOfWeek() >= Qt::Saturday;
}

QString fromUnicode(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// A day format for an ICU date skeleton ("dMMM", "EEEEdMMMMy") with the
// locale's own order and punctuation. Built once per locale, skeleton and
// thread (ICU formatters are not thread safe).
const icu::DateFormat *dayFormat(const QString &localeTag, QStringView skeleton) {
    thread_local QHash<QString, std::shared_ptr<icu::DateFormat>> cache;
    const QString key = localeTag + QLatin1Char('|') + skeleton.toString();
    if (const auto it = cache.constFind(key); it != cache.cend()) return it->get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localeTag.toStdString(), status);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::shared_ptr<icu::DateFormat> format;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString pattern = generator->getBestPattern(
            icu::UnicodeString(reinterpret_cast<const UChar *>(skeleton.utf16()), int32_t(skeleton.size())),
            status);
        if (U_SUCCESS(status)) {
            auto simple = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
            if (U_SUCCESS(status)) {
                // Days are passed as UTC midnights: no zone may move them.
                simple->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"Etc/UTC")));
                format = std::move(simple);
            }
        }
    }
    cache.insert(key, format);
    return format.get();
}

}  // namespace

QString formatLocalDate(const QDate &day) {
    if (!day.isValid()) return {};
    // Written by hand: every list row and counter formats dates.
    QString text = QString::number(day.year());
    const int month = day.month();
    const int dayOfMonth = day.day();
    const QChar tail[] = {u'-', QChar(u'0' + month / 10),      QChar(u'0' + month % 10),
                          u'-', QChar(u'0' + dayOfMonth / 10), QChar(u'0' + dayOfMonth % 10)};
    text.append(tail, 6);
    return text;
}

QString formatLocalDate(const QDateTime &moment) {
    return formatLocalDate(moment.toLocalTime().date());
}

QDate parseLocalDate(const QString &text) {
    return strictDate(dayView(text));
}

bool isValidLocalDate(QStringView text) {
    // Four, two and two digits; strictDate then checks that the day exists.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return false;
    return strictDate(text).isValid();
}

bool isValidTimeOfDay(QStringView text) {
    const auto digit = [&](int i) {
        return text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1;
    };
    if (text.size() != 5 || text[2] != u':') return false;
    const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return false;
    return h1 * 10 + h2 <= 23 && m1 <= 5;
}

QString nextOccurrenceDate(const QString &start, const QString &kind, qint64 interval, const QDateTime &now) {
    const QDate base = startOfPattern(start, now);
    QDate next = base;
    if (kind == u"daily") {
        next = base.addDays(1);
    } else if (kind == u"weekly") {
        next = base.addDays(7);
    } else if (kind == u"monthly") {
        next = carriedDate(base.year(), qint64(base.month()) + 1, base.day());
    } else if (kind == u"weekdays") {
        next = base.addDays(1);
        while (isWeekend(next)) next = next.addDays(1);
    } else if (kind == u"custom") {
        next = base.addDays(interval > 0 ? interval : 1);
    }
    return formatLocalDate(next);
}

bool occursOnDate(const Task &task, const QString &day) {
    if (!hasValue(task.due_date)) return false;
    const QStringView due = dayView(*task.due_date);
    const QStringView target = dayView(day);
    if (target == due) return true;
    if (task.status != 0 || task.recurrence.isEmpty() || task.recurrence == u"none") return false;
    if (target < due) return false;
    if (hasValue(task.recurrence_end_date) && target > dayView(*task.recurrence_end_date)) return false;

    const QDate dueDay = strictDate(due);
    const QDate targetDay = strictDate(target);
    if (!dueDay.isValid() || !targetDay.isValid()) return false;

    const QString &kind = task.recurrence;
    if (kind == u"daily") return true;
    if (kind == u"weekdays") return !isWeekend(targetDay);
    if (kind == u"weekly") return targetDay.dayOfWeek() == dueDay.dayOfWeek();
    if (kind == u"monthly") return targetDay.day() == dueDay.day();
    if (kind == u"custom") {
        const qint64 n = dueDay.daysTo(targetDay);
        const qint64 k = task.recurrence_interval != 0 ? task.recurrence_interval : 1;
        return n >= 0 && n % k == 0;
    }
    return false;
}

bool isInDateWindow(const QString &filter, const Task &task, const QDateTime &now) {
    if (!hasValue(task.due_date)) return false;
    const QStringView day = dayView(*task.due_date);
    const QDate todayDate = now.toLocalTime().date();
    const QString today = formatLocalDate(todayDate);
    if (filter == u"today") return day == today;
    if (filter == u"overdue") return day < today;
    if (filter == u"week") return day >= today && day <= formatLocalDate(todayDate.addDays(7));
    return false;
}

QString formatShortDate(const QString &day, const QString &language) {
    const auto parts = splitDateParts(day);
    if (!parts) return day;
    const QDate date = carriedDate(parts->year, parts->month, parts->day);
    const QString text = formatDaySkeleton(date, language, u"dMMM");
    return text.isEmpty() ? day : text;
}

QString formatDaySkeleton(const QDate &day, const QString &language, QStringView skeleton) {
    const icu::DateFormat *format = dayFormat(localeForLanguage(language), skeleton);
    if (!day.isValid() || format == nullptr) return {};
    const UDate utcMidnight = UDate(QDate(1970, 1, 1).daysTo(day)) * 86'400'000.0;
    icu::UnicodeString text;
    format->format(utcMidnight, text);
    return fromUnicode(text);
}

}  // namespace vantrel
