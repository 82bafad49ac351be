#include "quickentry.h"

#include "dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

// Month and weekday names of the five languages, in the order the patterns
// try them. Longer names come before their own prefixes where it matters
// ("monday" before "mon"); the closing \b takes care of the rest.
struct Name {
    const char16_t *text;
    int value;
};

constexpr std::array kMonthNames{
    Name{u"gennaio", 1},    Name{u"january", 1},   Name{u"enero", 1},      Name{u"janvier", 1},
    Name{u"januar", 1},     Name{u"febbraio", 2},  Name{u"february", 2},   Name{u"febrero", 2},
    Name{u"fevrier", 2},    Name{u"février", 2},   Name{u"februar", 2},    Name{u"marzo", 3},
    Name{u"march", 3},      Name{u"mars", 3},      Name{u"märz", 3},       Name{u"maerz", 3},
    Name{u"aprile", 4},     Name{u"april", 4},     Name{u"abril", 4},      Name{u"avril", 4},
    Name{u"maggio", 5},     Name{u"may", 5},       Name{u"mayo", 5},       Name{u"mai", 5},
    Name{u"giugno", 6},     Name{u"june", 6},      Name{u"junio", 6},      Name{u"juin", 6},
    Name{u"juni", 6},       Name{u"luglio", 7},    Name{u"july", 7},       Name{u"julio", 7},
    Name{u"juillet", 7},    Name{u"juli", 7},      Name{u"agosto", 8},     Name{u"august", 8},
    Name{u"aout", 8},       Name{u"août", 8},      Name{u"settembre", 9},  Name{u"september", 9},
    Name{u"septiembre", 9}, Name{u"ottobre", 10},  Name{u"october", 10},   Name{u"octubre", 10},
    Name{u"oktober", 10},   Name{u"novembre", 11}, Name{u"november", 11},  Name{u"noviembre", 11},
    Name{u"dicembre", 12},  Name{u"december", 12}, Name{u"diciembre", 12}, Name{u"decembre", 12},
    Name{u"décembre", 12},  Name{u"dezember", 12},
};

// 0 Sunday to 6 Saturday. The short German, Italian, Spanish and French forms
// are deliberate: "do laundry" reads as Thursday when no other date is given.
constexpr std::array kWeekdayNames{
    Name{u"domenica", 0},  Name{u"dom", 0},       Name{u"sunday", 0},    Name{u"sun", 0},
    Name{u"domingo", 0},   Name{u"dimanche", 0},  Name{u"dim", 0},       Name{u"sonntag", 0},
    Name{u"son", 0},       Name{u"so", 0},        Name{u"lunedi", 1},    Name{u"lunedì", 1},
    Name{u"lun", 1},       Name{u"monday", 1},    Name{u"mon", 1},       Name{u"lunes", 1},
    Name{u"lundi", 1},     Name{u"montag", 1},    Name{u"mo", 1},        Name{u"martedi", 2},
    Name{u"martedì", 2},   Name{u"mar", 2},       Name{u"tuesday", 2},   Name{u"tue", 2},
    Name{u"martes", 2},    Name{u"mardi", 2},     Name{u"dienstag", 2},  Name{u"die", 2},
    Name{u"di", 2},        Name{u"mercoledi", 3}, Name{u"mercoledì", 3}, Name{u"mer", 3},
    Name{u"wednesday", 3}, Name{u"wed", 3},       Name{u"miercoles", 3}, Name{u"miércoles", 3},
    Name{u"mie", 3},       Name{u"mié", 3},       Name{u"mercredi", 3},  Name{u"mittwoch", 3},
    Name{u"mit", 3},       Name{u"mi", 3},        Name{u"giovedi", 4},   Name{u"giovedì", 4},
    Name{u"gio", 4},       Name{u"thursday", 4},  Name{u"thu", 4},       Name{u"jueves", 4},
    Name{u"jue", 4},       Name{u"jeudi", 4},     Name{u"jeu", 4},       Name{u"donnerstag", 4},
    Name{u"don", 4},       Name{u"do", 4},        Name{u"venerdi", 5},   Name{u"venerdì", 5},
    Name{u"ven", 5},       Name{u"friday", 5},    Name{u"fri", 5},       Name{u"viernes", 5},
    Name{u"vie", 5},       Name{u"vendredi", 5},  Name{u"freitag", 5},   Name{u"fre", 5},
    Name{u"fr", 5},        Name{u"sabato", 6},    Name{u"sab", 6},       Name{u"saturday", 6},
    Name{u"sat", 6},       Name{u"sabado", 6},    Name{u"sábado", 6},    Name{u"samedi", 6},
    Name{u"sam", 6},       Name{u"samstag", 6},   Name{u"sa", 6},
};

// Names are looked up by their case-folded form: the case-insensitive match
// also accepts forms such as the long s ("ſun") that toLower() leaves alone.
template <std::size_t N>
QHash<QString, int> lookupTable(const std::array<Name, N> &names) {
    QHash<QString, int> table;
    for (const Name &name : names) table.insert(QString::fromUtf16(name.text).toCaseFolded(), name.value);
    return table;
}

template <std::size_t N>
QString alternation(const std::array<Name, N> &names) {
    QStringList parts;
    for (const Name &name : names)
        parts << QString::fromUtf16(name.text);  // plain letters: nothing to escape
    return parts.join(u'|');
}

// Every pattern is searched from the left; the first match wins. Digits are
// spelled [0-9] because Unicode mode would let \d take any script's digits.
// The white space around the optional "di/de/du" is written so that a long
// run of blanks cannot be split between two \s* in every possible way.
struct Patterns {
    static constexpr auto kOptions =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;

    static QRegularExpression compile(const QString &pattern) {
        QRegularExpression re(pattern, kOptions);
        re.optimize();
        Q_ASSERT_X(re.isValid(), "quick entry", qPrintable(re.errorString()));
        return re;
    }

    const QRegularExpression noon =
        compile(QStringLiteral(R"(\b(mezzogiorno|mediodia|mediodía|noon|midi|mittag)\b)"));
    const QRegularExpression midnight =
        compile(QStringLiteral(R"(\b(mezzanotte|medianoche|midnight|minuit|mitternacht)\b)"));
    const QRegularExpression time24 = compile(
        QStringLiteral(R"(\b(alle|a las|las|at|ore|ora|à|um)?\s*([0-1]?[0-9]|2[0-3])[:.]([0-5][0-9])\b)"));
    const QRegularExpression time12 =
        compile(QStringLiteral(R"(\b(at)?\s*([1-9]|1[0-2])([:.]?([0-5][0-9]))?\s*(am|pm)\b)"));
    const QRegularExpression hourAfterWord =
        compile(QStringLiteral(R"(\b(alle|a las|las|at|ore|ora|à|um)\s*([0-1]?[0-9]|2[0-3])\b)"));
    const QRegularExpression hourWithUnit = compile(QStringLiteral(R"(\b([0-1]?[0-9]|2[0-3])\s*(uhr|h)\b)"));

    const QRegularExpression dayAfterTomorrow = compile(QStringLiteral(
        R"(\b(dopodomani|dopo domani|pasado mañana|pasado manana|day after tomorrow|après-demain|apres-demain|après demain|übermorgen|uebermorgen)\b)"));
    const QRegularExpression tomorrow =
        compile(QStringLiteral(R"(\b(domani|mañana|manana|tomorrow|demain|morgen)\b)"));
    const QRegularExpression today =
        compile(QStringLiteral(R"(\b(oggi|hoy|today|aujourd'hui|aujourd’hui|heute)\b)"));
    const QRegularExpression dayMonth =
        compile(QStringLiteral(R"(\b(il|le|am|on)?\s*([0-9]{1,2})\.?\s*(?:(di|de|du)\s*)?()") +
                alternation(kMonthNames) + QStringLiteral(R"()\b)"));
    const QRegularExpression weekday = compile(
        QStringLiteral(
            R"(\b(il|este|prossimo|proximo|next|le|ce|prochain|am|jeden|nächsten|naechsten|dieser|diesen)?\s*()") +
        alternation(kWeekdayNames) + QStringLiteral(R"()\b)"));
    const QRegularExpression numericDate =
        compile(QStringLiteral(R"(\b([0-9]{1,2})[/-]([0-9]{1,2})([/-]([0-9]{4}))?\b)"));

    // \z rather than $: only the very end of the text, not before a final newline.
    const QRegularExpression trailingConnector = compile(QStringLiteral(
        R"(\b(alle|a las|las|at|di|del|el|il|este|prossimo|proximo|next|a|le|ce|prochain|am|jeden|nächsten|naechsten|dieser|diesen|um|à)\s*\z)"));

    const QHash<QString, int> months = lookupTable(kMonthNames);
    const QHash<QString, int> weekdays = lookupTable(kWeekdayNames);
};

const Patterns &patterns() {
    static const Patterns compiled;
    return compiled;
}

// Replaces the matched stretch by one blank, where it was found.
void removeMatch(QString &text, const QRegularExpressionMatch &match) {
    text.replace(match.capturedStart(), match.capturedLength(), QStringLiteral(" "));
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The day `day` of month `month` of `year`, where a month beyond 12 or below 1
// moves into the next or previous year and a day beyond the month's end (or 0)
// carries into the next (or previous) month: 31 February is 3 March.
// Before year 1 there is no LocalDate to write: an invalid date.
QDate carriedDate(int year, int month, int day) {
    const int monthIndex = month - 1;
    int yearCarry = monthIndex / 12;
    int monthInYear = monthIndex % 12;
    if (monthInYear < 0) {
        monthInYear += 12;
        --yearCarry;
    }
    const QDate date = QDate(year + yearCarry, monthInYear + 1, 1).addDays(day - 1);
    return date.year() >= 1 ? date : QDate();
}

// Weekday number with 0 for Sunday.
int weekdayNumber(const QDate &date) {
    return date.dayOfWeek() % 7;
}

// The text the patterns read. An unpaired surrogate would make the regular
// expression engine reject the whole line, so it becomes U+FFFD; decomposed
// accents ("i" plus a combining grave) are composed so that "lunedì" is one
// word whichever way it was typed or pasted. Text without combining marks is
// left exactly as typed.
QString prepared(const QString &text) {
    QString result = text;
    if (!result.isValidUtf16()) {
        for (qsizetype i = 0; i < result.size(); ++i) {
            const QChar c = result.at(i);
            if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                result[i] = QChar::ReplacementCharacter;
        }
    }
    const bool hasCombiningMark = std::any_of(result.cbegin(), result.cend(),
                                              [](QChar c) { return c.unicode() >= 0x0300 && c.isMark(); });
    if (hasCombiningMark) result = result.normalized(QString::NormalizationForm_C);
    return result;
}

bool hasAsciiDigit(const QString &text) {
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') return true;
    }
    return false;
}

std::optional<QString> findTime(QString &text, const Patterns &p, bool digits) {
    if (auto m = p.noon.match(text); m.hasMatch()) {
        removeMatch(text, m);
        return QStringLiteral("12:00");
    }
    if (auto m = p.midnight.match(text); m.hasMatch()) {
        removeMatch(text, m);
        return QStringLiteral("00:00");
    }
    // The remaining time forms all need a digit.
    if (!digits) return std::nullopt;

    if (auto m = p.time24.match(text); m.hasMatch()) {
        QString hour = m.captured(2);
        if (hour.size() == 1) hour.prepend(u'0');
        const QString time = hour + u':' + m.captured(3);
        removeMatch(text, m);
        return time;
    }
    if (auto m = p.time12.match(text); m.hasMatch()) {
        int hour = m.captured(2).toInt();
        const QString minutes = m.hasCaptured(4) ? m.captured(4) : QStringLiteral("00");
        const bool pm = m.captured(5).compare(u"pm", Qt::CaseInsensitive) == 0;
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
        removeMatch(text, m);
        return twoDigits(hour) + u':' + minutes;
    }
    if (auto m = p.hourAfterWord.match(text); m.hasMatch()) {
        const int hour = m.captured(2).toInt();
        removeMatch(text, m);
        return twoDigits(hour) + QStringLiteral(":00");
    }
    if (auto m = p.hourWithUnit.match(text); m.hasMatch()) {
        const int hour = m.captured(1).toInt();
        removeMatch(text, m);
        return twoDigits(hour) + QStringLiteral(":00");
    }
    return std::nullopt;
}

std::optional<QDate> findDate(QString &text, const Patterns &p, const QDate &today, bool digits) {
    if (auto m = p.dayAfterTomorrow.match(text); m.hasMatch()) {
        removeMatch(text, m);
        return today.addDays(2);
    }
    if (auto m = p.tomorrow.match(text); m.hasMatch()) {
        removeMatch(text, m);
        return today.addDays(1);
    }
    if (auto m = p.today.match(text); m.hasMatch()) {
        removeMatch(text, m);
        return today;
    }
    if (digits) {
        if (auto m = p.dayMonth.match(text); m.hasMatch()) {
            const auto month = p.months.constFind(m.captured(4).toCaseFolded());
            if (month != p.months.cend()) {
                const int day = m.captured(2).toInt();
                removeMatch(text, m);
                return carriedDate(today.year(), *month, day);
            }
        }
    }
    if (auto m = p.weekday.match(text); m.hasMatch()) {
        const auto weekday = p.weekdays.constFind(m.captured(2).toCaseFolded());
        if (weekday != p.weekdays.cend()) {
            int ahead = *weekday - weekdayNumber(today);
            if (ahead <= 0) ahead += 7;
            removeMatch(text, m);
            return today.addDays(ahead);
        }
    }
    if (digits) {
        if (auto m = p.numericDate.match(text); m.hasMatch()) {
            const int day = m.captured(1).toInt();
            const int month = m.captured(2).toInt();
            const int year = m.hasCaptured(4) ? m.captured(4).toInt() : today.year();
            // "1/1/0000" names no calendar day: leave it in the title.
            if (const QDate date = carriedDate(year, month, day); date.isValid()) {
                removeMatch(text, m);
                return date;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

QuickEntryResult parseQuickEntry(const QString &text, const QDateTime &now) {
    const Patterns &p = patterns();
    const QDate today = now.toLocalTime().date();
    QString rest = prepared(text);
    const bool digits = hasAsciiDigit(rest);

    QuickEntryResult result;
    result.time = findTime(rest, p, digits);
    // Only a real calendar day becomes a LocalDate (an invalid `now` gives none).
    if (const auto date = findDate(rest, p, today, digits); date && date->isValid())
        result.date = formatLocalDate(*date);

    // One dangling connector ("alle", "at", "um" ...) goes from the end.
    if (auto m = p.trailingConnector.match(rest); m.hasMatch()) removeMatch(rest, m);
    result.title = rest.simplified();
    return result;
}

}  // namespace vantrel
