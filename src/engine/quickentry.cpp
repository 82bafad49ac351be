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

// Names joined by "|" for a pattern; with `minLength`, only the names at
// least that long (the full weekday names, not "do" or "mar").
template <std::size_t N>
QString alternation(const std::array<Name, N> &names, qsizetype minLength = 0) {
    QStringList parts;
    for (const Name &name : names) {
        const QString text = QString::fromUtf16(name.text);  // plain letters: nothing to escape
        if (text.size() >= minLength) parts << text;
    }
    return parts.join(u'|');
}

constexpr qsizetype kFullWeekdayName = 4;

// Units of "every 3 days" and "in 2 weeks" in the five languages, singular
// and plural ("Tagen" for German "in 2 Tagen").
const QString kDayOrWeekUnits = QStringLiteral(
    R"((days?|giorn[io]|d[ií]as?|jours?|tagen?|weeks?|settiman[ae]|semanas?|semaines?|wochen?))");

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

    // Priority and project marks stand between blanks or at the text's ends.
    const QRegularExpression priority = compile(QStringLiteral(R"((?<!\S)(?:p([1-3])|(!{1,3}))(?!\S))"));
    const QRegularExpression projectMark = compile(QStringLiteral(R"((?<!\S)\+(?=\w))"));

    // Recurrence, in the order tried: the longer phrases before the ones
    // they contain ("ogni giorno feriale" before "ogni giorno", "cada día
    // 15" before "cada día").
    const QRegularExpression everyN =
        compile(QStringLiteral(R"(\b(?:every|ogni|cada|tous\s+les|toutes\s+les|alle)\s+([0-9]{1,3})\s+)") +
                kDayOrWeekUnits + QStringLiteral(R"(\b)"));
    const QRegularExpression monthDay = compile(QStringLiteral(
        R"(\b(?:every\s+([0-9]{1,2})(?:st|nd|rd|th)\b|ogni\s+([0-9]{1,2})\s+del\s+mese\b|cada\s+d[ií]a\s+([0-9]{1,2})\b|tous\s+les\s+([0-9]{1,2})\s+du\s+mois\b|jeden\s+([0-9]{1,2})\.(?![0-9])(?:\s*des\s+monats\b)?))"));
    const QRegularExpression workdays = compile(QStringLiteral(
        R"(\b(?:every\s+weekday|on\s+weekdays|ogni\s+giorno\s+feriale|nei\s+giorni\s+feriali|(?:todos\s+)?los\s+d[ií]as\s+laborables|cada\s+d[ií]a\s+laborable|en\s+semaine|werktags|an\s+werktagen|jeden\s+werktag)\b)"));
    const QRegularExpression namedWeekday = compile(
        QStringLiteral(
            R"(\b(?:(?:every|each|ogni|cada|todos\s+los|todas\s+las|tous\s+les|chaque|jeden|tutti\s+i)\s+()") +
        alternation(kWeekdayNames, kFullWeekdayName) +
        QStringLiteral(R"()s?|(montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)s)\b)"));
    const QRegularExpression daily = compile(QStringLiteral(
        R"(\b(?:every\s+day|ogni\s+giorno|tutti\s+i\s+giorni|todos\s+los\s+d[ií]as|cada\s+d[ií]a|tous\s+les\s+jours|chaque\s+jour|jeden\s+tag|t[äa]glich|taeglich)\b)"));
    const QRegularExpression weekly = compile(QStringLiteral(
        R"(\b(?:every\s+week|ogni\s+settimana|tutte\s+le\s+settimane|cada\s+semana|todas\s+las\s+semanas|chaque\s+semaine|toutes\s+les\s+semaines|jede\s+woche|w[öo]chentlich|woechentlich)\b)"));
    const QRegularExpression monthly = compile(QStringLiteral(
        R"(\b(?:every\s+month|ogni\s+mese|tutti\s+i\s+mesi|cada\s+mes|todos\s+los\s+meses|chaque\s+mois|tous\s+les\s+mois|jeden\s+monat|monatlich)\b)"));
    const QRegularExpression until = compile(QStringLiteral(
        R"(\b(?:until|till|fino\s+al|fino\s+a|hasta\s+el|hasta|jusqu['’]au|jusqu['’]à|bis\s+zum|bis)\s+)"));

    const QRegularExpression noon =
        compile(QStringLiteral(R"(\b(mezzogiorno|mediodia|mediodía|noon|midi|mittag)\b)"));
    const QRegularExpression midnight =
        compile(QStringLiteral(R"(\b(mezzanotte|medianoche|midnight|minuit|mitternacht)\b)"));
    // "h" as in French "9h30".
    const QRegularExpression time24 = compile(
        QStringLiteral(R"(\b(alle|a las|las|at|ore|ora|à|um)?\s*([0-1]?[0-9]|2[0-3])[:.h]([0-5][0-9])\b)"));
    const QRegularExpression time12 =
        compile(QStringLiteral(R"(\b(at)?\s*([1-9]|1[0-2])([:.]?([0-5][0-9]))?\s*(am|pm)\b)"));
    const QRegularExpression hourAfterWord =
        compile(QStringLiteral(R"(\b(alle|a las|las|at|ore|ora|à|um)\s*([0-1]?[0-9]|2[0-3])\b)"));
    const QRegularExpression hourWithUnit = compile(QStringLiteral(R"(\b([0-1]?[0-9]|2[0-3])\s*(uhr|h)\b)"));

    const QRegularExpression isoDate = compile(QStringLiteral(R"(\b([0-9]{4})-([0-9]{2})-([0-9]{2})\b)"));
    const QRegularExpression inDays =
        compile(QStringLiteral(R"(\b(?:in|tra|fra|en|dans)\s+([0-9]{1,3})\s+)") + kDayOrWeekUnits +
                QStringLiteral(R"(\b)"));
    const QRegularExpression dayAfterTomorrow = compile(QStringLiteral(
        R"(\b(dopodomani|dopo domani|pasado mañana|pasado manana|day after tomorrow|après-demain|apres-demain|après demain|übermorgen|uebermorgen)\b)"));
    const QRegularExpression tomorrow =
        compile(QStringLiteral(R"(\b(domani|mañana|manana|tomorrow|demain|morgen)\b)"));
    const QRegularExpression today =
        compile(QStringLiteral(R"(\b(oggi|hoy|today|aujourd'hui|aujourd’hui|heute)\b)"));
    // A four-digit year may follow the month: "31 January 2027", "31 de
    // enero de 2027".
    const QRegularExpression dayMonth = compile(
        QStringLiteral(R"(\b(il|le|am|on)?\s*([0-9]{1,2})\.?\s*(?:(di|de|du)\s*)?()") +
        alternation(kMonthNames) + QStringLiteral(R"()\b(?:\s*(?:,\s*)?(?:(?:de|del)\s+)?([0-9]{4})\b)?)"));
    static QString weekdayPattern(qsizetype minLength) {
        return QStringLiteral(
                   R"(\b(il|este|prossimo|proximo|next|le|ce|prochain|am|jeden|nächsten|naechsten|dieser|diesen)?\s*()") +
               alternation(kWeekdayNames, minLength) + QStringLiteral(R"()\b)");
    }
    const QRegularExpression weekday = compile(weekdayPattern(0));
    // Beside a recurrence only full names count: "do" or "mar" there would
    // move its first date.
    const QRegularExpression fullWeekday = compile(weekdayPattern(kFullWeekdayName));
    // Not the tail of a longer run such as "2026-02-30".
    const QRegularExpression numericDate =
        compile(QStringLiteral(R"((?<![0-9][/-])\b([0-9]{1,2})[/-]([0-9]{1,2})([/-]([0-9]{4}))?\b)"));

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

// The next day strictly after `today` that falls on `weekday` (0 Sunday).
QDate nextWeekday(const QDate &today, int weekday) {
    int ahead = weekday - weekdayNumber(today);
    if (ahead <= 0) ahead += 7;
    return today.addDays(ahead);
}

// The next day strictly after `today` with day number `day` of its month.
QDate nextDayOfMonth(const QDate &today, int day) {
    for (int i = 0; i <= 12; ++i) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(i);
        const QDate candidate(first.year(), first.month(), day);
        if (candidate.isValid() && candidate > today) return candidate;
    }
    return {};
}

bool isWeekUnit(const QString &unit) {
    const QString u = unit.toCaseFolded();
    return u.startsWith(u'w') || u.startsWith(u"sett") || u.startsWith(u"sem");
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
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Stands in for the words the user keeps as text: no pattern reads it, and
// it is neither a word character nor white space.
constexpr char16_t kKeptMark = u'\uE000';

// The text being read. A recognised stretch is blanked out where it stands,
// so every position keeps pointing at the same character of the typed text
// and a later pattern sees one run of white space there, as if the stretch
// had been replaced by one blank.
class Reading {
public:
    Reading(QString text, const QList<TextRange> &kept) : m_text(std::move(text)), m_typed(m_text) {
        for (const TextRange &range : kept) {
            const qsizetype start = std::clamp<qsizetype>(range.start, 0, m_text.size());
            const qsizetype end = std::clamp<qsizetype>(range.end(), start, m_text.size());
            for (qsizetype i = start; i < end; ++i) m_text[i] = QChar(kKeptMark);
            if (end > start) m_kept.append({start, end - start});
        }
    }

    [[nodiscard]] const QString &text() const { return m_text; }

    void take(qsizetype start, qsizetype length, QuickEntryKind kind) {
        qsizetype end = start + length;
        for (qsizetype i = start; i < end; ++i) m_text[i] = u' ';
        while (start < end && m_typed.at(start).isSpace()) ++start;
        while (end > start && m_typed.at(end - 1).isSpace()) --end;
        if (end > start) m_parts.append({{start, end - start}, kind});
    }
    void take(const QRegularExpressionMatch &m, QuickEntryKind kind) {
        take(m.capturedStart(), m.capturedLength(), kind);
    }

    // The kept words back in place.
    QString finishedText() const {
        QString text = m_text;
        for (const TextRange &range : m_kept)
            text.replace(range.start, range.length, m_typed.mid(range.start, range.length));
        return text;
    }

    QList<QuickEntryPart> parts() const {
        QList<QuickEntryPart> sorted = m_parts;
        std::sort(sorted.begin(), sorted.end(), [](const QuickEntryPart &a, const QuickEntryPart &b) {
            return a.range.start < b.range.start;
        });
        return sorted;
    }

private:
    QString m_text;
    const QString m_typed;
    QList<TextRange> m_kept;
    QList<QuickEntryPart> m_parts;
};

// The first match for which `accept` answers true; it may read the match and
// change what it captures into its own state.
template <typename Accept>
bool firstAccepted(const QRegularExpression &re, const QString &text, Accept accept) {
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        if (accept(it.next())) return true;
    }
    return false;
}

qint64 priorityFound(Reading &reading, const Patterns &p) {
    const QString &text = reading.text();
    if (!text.contains(u'!') && !text.contains(u'p', Qt::CaseInsensitive)) return 0;
    const auto m = p.priority.match(text);
    if (!m.hasMatch()) return 0;
    // p1 and !!! are the highest.
    const qint64 level = m.hasCaptured(1) ? 4 - m.captured(1).toInt() : m.capturedLength(2);
    reading.take(m, QuickEntryKind::Priority);
    return level;
}

// A word of a project name as typed after "+": letters, digits, marks, "_",
// "-" and "&".
bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-' || c == u'&';
}

constexpr int kMaxProjectWords = 4;

// Reads a project name as "+Name" compares it: white space and combining
// marks left out, an accented letter as its base letter, case folded.
class NameKeyReader {
public:
    explicit NameKeyReader(QStringView text) : m_text(text) {}

    // The next character of the key, or 0 at the end.
    char32_t next() {
        while (m_index < m_text.size()) {
            char32_t c = m_text.at(m_index).unicode();
            ++m_index;
            if (QChar::isHighSurrogate(c) && m_index < m_text.size() && m_text.at(m_index).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(char16_t(c), m_text.at(m_index).unicode());
                ++m_index;
            }
            if (QChar::isSpace(c) || QChar::isMark(c)) continue;
            if (c >= 0xC0 && QChar::decompositionTag(c) == QChar::Canonical) {
                const QString parts = QChar::decomposition(c);
                if (!parts.isEmpty()) c = parts.at(0).unicode();
            }
            return QChar::toCaseFolded(c);
        }
        return 0;
    }

private:
    QStringView m_text;
    qsizetype m_index = 0;
};

bool sameProjectName(QStringView typed, QStringView name) {
    NameKeyReader a(typed);
    NameKeyReader b(name);
    for (;;) {
        const char32_t c = a.next();
        if (c != b.next()) return false;
        if (c == 0) return true;
    }
}

OptText projectFound(Reading &reading, const Patterns &p, const QList<Project> &projects) {
    const QString &text = reading.text();
    if (projects.isEmpty() || !text.contains(u'+')) return std::nullopt;
    OptText found;
    firstAccepted(p.projectMark, text, [&](const QRegularExpressionMatch &m) {
        // The words after "+", then the longest run of them that names a project.
        QList<qsizetype> wordEnds;
        qsizetype i = m.capturedEnd();
        while (wordEnds.size() < kMaxProjectWords) {
            const qsizetype wordStart = i;
            while (i < text.size() && isNameCharacter(text.at(i))) ++i;
            if (i == wordStart) break;
            wordEnds.append(i);
            qsizetype next = i;
            while (next < text.size() && text.at(next).isSpace()) ++next;
            if (next == i || next == text.size()) break;
            i = next;
        }
        for (qsizetype n = wordEnds.size(); n > 0; --n) {
            const qsizetype end = wordEnds.at(n - 1);
            const QStringView typed = QStringView(text).sliced(m.capturedEnd(), end - m.capturedEnd());
            // The first project of the list with that name.
            const auto project = std::find_if(projects.cbegin(), projects.cend(), [&](const Project &pr) {
                return sameProjectName(typed, pr.name);
            });
            if (project == projects.cend()) continue;
            found = project->id;
            reading.take(m.capturedStart(), end - m.capturedStart(), QuickEntryKind::Project);
            return true;
        }
        return false;
    });
    return found;
}

// A recurrence and the first date it gives when no date is typed beside it.
struct Recurrence {
    QString kind = QStringLiteral("none");
    OptInt interval;
    QDate firstDate;
};

std::optional<Recurrence> recurrenceFound(Reading &reading, const Patterns &p, const QDate &today,
                                          bool digits) {
    const QString &text = reading.text();
    Recurrence found;
    const auto takeAs = [&](const QRegularExpressionMatch &m, const QString &kind, const QDate &first) {
        found.kind = kind;
        found.firstDate = first;
        reading.take(m, QuickEntryKind::Recurrence);
        return found;
    };
    if (digits) {
        bool accepted = firstAccepted(p.everyN, text, [&](const QRegularExpressionMatch &m) {
            const int n = m.captured(1).toInt();
            if (n < 1) return false;
            found.interval = isWeekUnit(m.captured(2)) ? n * 7 : n;
            takeAs(m, QStringLiteral("custom"), today);
            return true;
        });
        if (accepted) return found;
        accepted = firstAccepted(p.monthDay, text, [&](const QRegularExpressionMatch &m) {
            int day = 0;
            for (int group = 1; group <= 5 && day == 0; ++group) day = m.captured(group).toInt();
            if (day < 1 || day > 31) return false;
            takeAs(m, QStringLiteral("monthly"), nextDayOfMonth(today, day));
            return true;
        });
        if (accepted) return found;
    }
    if (auto m = p.workdays.match(text); m.hasMatch()) {
        const int weekday = weekdayNumber(today);
        return takeAs(m, QStringLiteral("weekdays"),
                      weekday >= 1 && weekday <= 5 ? today : nextWeekday(today, 1));
    }
    if (auto m = p.namedWeekday.match(text); m.hasMatch()) {
        const QString name = m.hasCaptured(1) ? m.captured(1) : m.captured(2);
        const auto weekday = p.weekdays.constFind(name.toCaseFolded());
        if (weekday != p.weekdays.cend())
            return takeAs(m, QStringLiteral("weekly"), nextWeekday(today, *weekday));
    }
    if (auto m = p.daily.match(text); m.hasMatch()) return takeAs(m, QStringLiteral("daily"), today);
    if (auto m = p.weekly.match(text); m.hasMatch()) return takeAs(m, QStringLiteral("weekly"), today);
    if (auto m = p.monthly.match(text); m.hasMatch()) return takeAs(m, QStringLiteral("monthly"), today);
    return std::nullopt;
}

// A date with a day and month name, the year typed after it or, without
// one, `year`. The length of the stretch read, or 0 when there is no date.
std::pair<QDate, qsizetype> dayMonthDate(const QRegularExpressionMatch &m, const Patterns &p, int year,
                                         bool *yearTyped = nullptr) {
    const auto month = p.months.constFind(m.captured(4).toCaseFolded());
    if (month == p.months.cend()) return {};
    const int day = m.captured(2).toInt();
    if (m.hasCaptured(5)) {
        if (const QDate date = carriedDate(m.captured(5).toInt(), *month, day); date.isValid()) {
            if (yearTyped) *yearTyped = true;
            return {date, m.capturedLength()};
        }
    }
    // Without the year (or with year 0, which names no day): only up to the month.
    if (yearTyped) *yearTyped = false;
    return {carriedDate(year, *month, day), m.capturedEnd(4) - m.capturedStart()};
}

QDate isoDate(const QRegularExpressionMatch &m) {
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

// The end date after "until": a date that starts right at `offset`. A day
// and month without a year that has passed is next year's.
std::pair<QDate, qsizetype> untilDateAt(const QString &text, qsizetype offset, const Patterns &p,
                                        const QDate &today) {
    constexpr auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
    constexpr auto normal = QRegularExpression::NormalMatch;
    const auto nextYearIfPassed = [&](const QDate &date, bool yearTyped) {
        return !yearTyped && date.isValid() && date < today ? date.addYears(1) : date;
    };
    if (auto m = p.isoDate.match(text, offset, normal, anchored); m.hasMatch()) {
        if (const QDate date = isoDate(m); date.isValid()) return {date, m.capturedLength()};
    }
    if (auto m = p.dayMonth.match(text, offset, normal, anchored); m.hasMatch()) {
        bool yearTyped = false;
        const auto [date, length] = dayMonthDate(m, p, today.year(), &yearTyped);
        if (date.isValid()) return {nextYearIfPassed(date, yearTyped), length};
    }
    if (auto m = p.numericDate.match(text, offset, normal, anchored); m.hasMatch()) {
        const bool yearTyped = m.hasCaptured(4);
        const int year = yearTyped ? m.captured(4).toInt() : today.year();
        const QDate date = carriedDate(year, m.captured(2).toInt(), m.captured(1).toInt());
        if (date.isValid()) return {nextYearIfPassed(date, yearTyped), m.capturedLength()};
    }
    if (auto m = p.fullWeekday.match(text, offset, normal, anchored); m.hasMatch()) {
        const auto weekday = p.weekdays.constFind(m.captured(2).toCaseFolded());
        if (weekday != p.weekdays.cend()) return {nextWeekday(today, *weekday), m.capturedLength()};
    }
    return {};
}

OptText untilFound(Reading &reading, const Patterns &p, const QDate &today) {
    const QString &text = reading.text();
    OptText found;
    firstAccepted(p.until, text, [&](const QRegularExpressionMatch &m) {
        const auto [date, length] = untilDateAt(text, m.capturedEnd(), p, today);
        if (!date.isValid() || length == 0) return false;
        found = formatLocalDate(date);
        reading.take(m.capturedStart(), m.capturedLength() + length, QuickEntryKind::Until);
        return true;
    });
    return found;
}

std::optional<QString> findTime(Reading &reading, const Patterns &p, bool digits) {
    const QString &text = reading.text();
    if (auto m = p.noon.match(text); m.hasMatch()) {
        reading.take(m, QuickEntryKind::Time);
        return QStringLiteral("12:00");
    }
    if (auto m = p.midnight.match(text); m.hasMatch()) {
        reading.take(m, QuickEntryKind::Time);
        return QStringLiteral("00:00");
    }
    // The remaining time forms all need a digit.
    if (!digits) return std::nullopt;

    if (auto m = p.time24.match(text); m.hasMatch()) {
        QString hour = m.captured(2);
        if (hour.size() == 1) hour.prepend(u'0');
        const QString time = hour + u':' + m.captured(3);
        reading.take(m, QuickEntryKind::Time);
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
        reading.take(m, QuickEntryKind::Time);
        return twoDigits(hour) + u':' + minutes;
    }
    if (auto m = p.hourAfterWord.match(text); m.hasMatch()) {
        const int hour = m.captured(2).toInt();
        reading.take(m, QuickEntryKind::Time);
        return twoDigits(hour) + QStringLiteral(":00");
    }
    if (auto m = p.hourWithUnit.match(text); m.hasMatch()) {
        const int hour = m.captured(1).toInt();
        reading.take(m, QuickEntryKind::Time);
        return twoDigits(hour) + QStringLiteral(":00");
    }
    return std::nullopt;
}

std::optional<QDate> findDate(Reading &reading, const Patterns &p, const QDate &today, bool digits,
                              bool besideRecurrence) {
    const QString &text = reading.text();
    std::optional<QDate> found;
    if (digits) {
        // "2026-12-18": a real calendar day only.
        const bool iso = firstAccepted(p.isoDate, text, [&](const QRegularExpressionMatch &m) {
            const QDate date = isoDate(m);
            if (!date.isValid()) return false;
            found = date;
            reading.take(m, QuickEntryKind::Date);
            return true;
        });
        if (iso) return found;
        if (auto m = p.inDays.match(text); m.hasMatch()) {
            const int n = m.captured(1).toInt();
            reading.take(m, QuickEntryKind::Date);
            return today.addDays(isWeekUnit(m.captured(2)) ? qint64(n) * 7 : n);
        }
    }
    if (auto m = p.dayAfterTomorrow.match(text); m.hasMatch()) {
        reading.take(m, QuickEntryKind::Date);
        return today.addDays(2);
    }
    if (auto m = p.tomorrow.match(text); m.hasMatch()) {
        reading.take(m, QuickEntryKind::Date);
        return today.addDays(1);
    }
    if (auto m = p.today.match(text); m.hasMatch()) {
        reading.take(m, QuickEntryKind::Date);
        return today;
    }
    if (digits) {
        if (auto m = p.dayMonth.match(text); m.hasMatch()) {
            const auto [date, length] = dayMonthDate(m, p, today.year());
            if (length > 0) {
                reading.take(m.capturedStart(), length, QuickEntryKind::Date);
                return date;
            }
        }
    }
    const QRegularExpression &weekday = besideRecurrence ? p.fullWeekday : p.weekday;
    if (auto m = weekday.match(text); m.hasMatch()) {
        const auto number = p.weekdays.constFind(m.captured(2).toCaseFolded());
        if (number != p.weekdays.cend()) {
            reading.take(m, QuickEntryKind::Date);
            return nextWeekday(today, *number);
        }
    }
    if (digits) {
        if (auto m = p.numericDate.match(text); m.hasMatch()) {
            const int day = m.captured(1).toInt();
            const int month = m.captured(2).toInt();
            const int year = m.hasCaptured(4) ? m.captured(4).toInt() : today.year();
            // "1/1/0000" names no calendar day: leave it in the title.
            if (const QDate date = carriedDate(year, month, day); date.isValid()) {
                reading.take(m, QuickEntryKind::Date);
                return date;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

QuickEntryResult parseQuickEntry(const QString &text, const QDateTime &now, const QList<Project> &projects,
                                 const QList<TextRange> &keptAsText) {
    const Patterns &p = patterns();
    const QDate today = now.toLocalTime().date();
    QString typed = prepared(text);
    // Positions of the typed text mean nothing once composing accents has moved them.
    const bool samePositions = typed.size() == text.size();
    Reading reading(std::move(typed), samePositions ? keptAsText : QList<TextRange>());
    const bool digits = hasAsciiDigit(reading.text());

    QuickEntryResult result;
    // The marks first, as they stand in the typed text; then the recurrence,
    // so that "alle 3 Tage" is not three o'clock.
    result.priority = priorityFound(reading, p);
    result.projectId = projectFound(reading, p, projects);
    const std::optional<Recurrence> recurrence = recurrenceFound(reading, p, today, digits);
    if (recurrence) {
        result.recurrence = recurrence->kind;
        result.recurrenceInterval = recurrence->interval;
        result.recurrenceEndDate = untilFound(reading, p, today);
    }

    result.time = findTime(reading, p, digits);
    // A typed date wins over the recurrence's first one. Only a real
    // calendar day becomes a LocalDate (an invalid `now` gives none).
    std::optional<QDate> date = findDate(reading, p, today, digits, recurrence.has_value());
    if (!date && recurrence) date = recurrence->firstDate;
    if (date && date->isValid() && date->year() >= 1) result.date = formatLocalDate(*date);

    // One dangling connector ("alle", "at", "um" ...) goes from the end.
    QString rest = reading.finishedText();
    if (auto m = p.trailingConnector.match(reading.text()); m.hasMatch())
        rest.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(" "));
    result.title = rest.simplified();
    if (samePositions) result.parts = reading.parts();
    return result;
}

}  // namespace vantrel
