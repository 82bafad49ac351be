#include "projecttree.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace vantrel {

namespace {

// One collator per thread: base strength ignores case and accents, numeric
// collation orders digit runs by their value.
icu::Collator *nameCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        // The "C"/POSIX locale's tailoring orders by case; it gets the root collation.
        const QString name = QLocale().name();
        const icu::Locale locale =
            name == QLatin1String("C") ? icu::Locale::getRoot() : icu::Locale(name.toLatin1().constData());
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (c) {
            c->setStrength(icu::Collator::PRIMARY);
            UErrorCode attrStatus = U_ZERO_ERROR;
            c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, attrStatus);
        }
        return c;
    }();
    // The analyzer runs a thread_local's destructor at the end of the function.
    return collator.get();  // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

// Languages whose collation orders the letters a-z, their accented forms
// (equal to the plain letter at base strength), digits and spaces as the
// root collation does; Spanish too, but its ñ is a letter of its own.
bool plainOrderHolds(QLocale::Language language) {
    switch (language) {
        case QLocale::C:
        case QLocale::English:
        case QLocale::Italian:
        case QLocale::French:
        case QLocale::German:
        case QLocale::Spanish:
            return true;
        default:
            return false;
    }
}

// The base letter (a-z) of a plain or accented Latin letter; 0 for anything else.
char16_t baseLetter(QChar c, QLocale::Language language) {
    char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') return static_cast<char16_t>(u - 'A' + 'a');
    if (u >= 'a' && u <= 'z') return u;
    if (u < 0xC0 || u > 0x17F) return 0;
    if (language == QLocale::Spanish && (u == 0xD1 || u == 0xF1)) return 0;
    // Precomposed letters decompose into a base letter and marks the
    // collation weighs only below base strength.
    for (int depth = 0; depth < 3; ++depth) {
        const QChar ch(u);
        if (ch.decompositionTag() != QChar::Canonical) return 0;
        const QString parts = ch.decomposition();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts.at(i).category() != QChar::Mark_NonSpacing) return 0;
        }
        u = parts.at(0).unicode();
        if (u >= 'A' && u <= 'Z') return static_cast<char16_t>(u - 'A' + 'a');
        if (u >= 'a' && u <= 'z') return u;
    }
    return 0;
}

// One unit of a plain name, in the collation's order: a space, a run of
// digits (by value) or a letter.
struct NameUnit {
    enum Kind { End, Space, Number, Letter, Other } kind = End;
    QStringView digits;  // a number's digits without leading zeros
    char16_t letter = 0;
};

NameUnit nextUnit(QStringView s, qsizetype &i, QLocale::Language language) {
    NameUnit unit;
    if (i >= s.size()) return unit;
    const QChar c = s.at(i);
    if (c == QLatin1Char(' ')) {
        ++i;
        unit.kind = NameUnit::Space;
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        qsizetype end = i;
        while (end < s.size() && s.at(end) >= QLatin1Char('0') && s.at(end) <= QLatin1Char('9')) ++end;
        qsizetype first = i;
        while (first < end - 1 && s.at(first) == QLatin1Char('0')) ++first;
        unit.digits = s.sliced(first, end - first);
        // Very long runs are split by the collator; leave those to it.
        unit.kind = unit.digits.size() > 30 ? NameUnit::Other : NameUnit::Number;
        i = end;
    } else if (const char16_t base = baseLetter(c, language)) {
        ++i;
        unit.kind = NameUnit::Letter;
        unit.letter = base;
    } else {
        unit.kind = NameUnit::Other;
    }
    return unit;
}

icu::UnicodeString toIcu(const QString &s) {
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), static_cast<int32_t>(s.size()));
}

// Sub-projects by parent id, each list sorted by name.
QHash<QString, QList<Project>> childrenByParent(const QList<Project> &projects) {
    QHash<QString, QList<Project>> out;
    for (const Project &p : projects) {
        if (hasValue(p.parent_id)) out[*p.parent_id].append(p);
    }
    for (auto it = out.begin(); it != out.end(); ++it) *it = sortedByName(std::move(*it));
    return out;
}

ProjectChoice choiceFor(const Project &p, bool isSub) {
    return ProjectChoice{
        p.id, isSub ? subProjectPrefix() + p.name : p.name, p.name, p.color, p.icon, p.parent_id, isSub};
}

}  // namespace

QString subProjectPrefix() {
    return QStringLiteral("\u00A0\u00A0\u2014 ");
}

std::optional<int> comparePlainNames(QStringView a, QStringView b, QLocale::Language language) {
    if (!plainOrderHolds(language)) return std::nullopt;
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        const NameUnit x = nextUnit(a, i, language);
        const NameUnit y = nextUnit(b, j, language);
        if (x.kind == NameUnit::Other || y.kind == NameUnit::Other) return std::nullopt;
        if (x.kind != y.kind) return x.kind < y.kind ? -1 : 1;
        switch (x.kind) {
            case NameUnit::End:
                return 0;
            case NameUnit::Number:
                if (x.digits.size() != y.digits.size()) return x.digits.size() < y.digits.size() ? -1 : 1;
                if (const int c = x.digits.compare(y.digits); c != 0) return c < 0 ? -1 : 1;
                break;
            case NameUnit::Letter:
                if (x.letter != y.letter) return x.letter < y.letter ? -1 : 1;
                break;
            default:
                break;
        }
    }
}

int compareProjectNames(const QString &a, const QString &b) {
    // Most names need no collator, which costs about 2 MiB of ICU's code
    // and tables once built.
    thread_local const QLocale::Language language = QLocale().language();
    if (const std::optional<int> plain = comparePlainNames(a, b, language)) return *plain;
    icu::Collator *c = nameCollator();
    if (!c) return QString::localeAwareCompare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = c->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status)) return QString::compare(a, b, Qt::CaseInsensitive);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QList<Project> sortedByName(QList<Project> projects) {
    std::stable_sort(projects.begin(), projects.end(), [](const Project &a, const Project &b) {
        return compareProjectNames(a.name, b.name) < 0;
    });
    return projects;
}

QList<ProjectChoice> orderProjectTree(const QList<Project> &projects) {
    QSet<QString> ids;
    for (const Project &p : projects) ids.insert(p.id);

    QList<Project> roots;
    for (const Project &p : projects) {
        if (!hasValue(p.parent_id) || !ids.contains(*p.parent_id)) roots.append(p);
    }
    const auto children = childrenByParent(projects);
    QList<ProjectChoice> out;
    for (const Project &root : sortedByName(std::move(roots))) {
        out.append(choiceFor(root, false));
        for (const Project &child : children.value(root.id)) out.append(choiceFor(child, true));
    }
    return out;
}

QList<ProjectTreeRow> sidebarProjectTree(const QList<Project> &projects) {
    QList<Project> roots;
    for (const Project &p : projects) {
        if (!hasValue(p.parent_id)) roots.append(p);
    }
    const auto children = childrenByParent(projects);
    QList<ProjectTreeRow> out;
    for (const Project &root : sortedByName(std::move(roots))) {
        out.append({root, false});
        for (const Project &child : children.value(root.id)) out.append({child, true});
    }
    return out;
}

}  // namespace vantrel
