#pragma once

#include "records.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace vantrel {

// One entry of a project choice (the add form's and the detail panel's).
struct ProjectChoice {
    QString id;
    QString name;          // text shown; sub-projects are indented
    QString originalName;  // the project's own name
    OptText color;
    OptText icon;
    OptText parent_id;
    bool isSub = false;

    bool operator==(const ProjectChoice &) const = default;
};

// Compares project names the way people expect: case and accents ignored,
// digit runs by value ("Sprint 2" before "Sprint 10"). Default locale.
[[nodiscard]] int compareProjectNames(const QString &a, const QString &b);

// compareProjectNames's answer, found without a collator, for names of
// letters a-z (accented or not), digits and spaces in a language that
// orders those as most do; no value where the collator has to decide.
[[nodiscard]] std::optional<int> comparePlainNames(QStringView a, QStringView b, QLocale::Language language);

// Stable sort of projects by name with compareProjectNames.
[[nodiscard]] QList<Project> sortedByName(QList<Project> projects);

// The project choices: roots (no parent, or a parent that no longer exists)
// by name, each followed by its direct sub-projects by name. Deeper projects
// are left out.
[[nodiscard]] QList<ProjectChoice> orderProjectTree(const QList<Project> &projects);

// The sidebar's tree: like orderProjectTree, but a project whose parent no
// longer exists is not shown at all.
struct ProjectTreeRow {
    Project project;
    bool isSub = false;
};
[[nodiscard]] QList<ProjectTreeRow> sidebarProjectTree(const QList<Project> &projects);

// Prefix that marks a sub-project in a flat choice list: two no-break
// spaces, an em dash and a space.
[[nodiscard]] QString subProjectPrefix();

}  // namespace vantrel
