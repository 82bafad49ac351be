#include "projecttree.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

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

int compareProjectNames(const QString &a, const QString &b) {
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
