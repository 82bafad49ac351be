/*
 * Translates list filters to and from their text form, with one table of fixed names serving both
 * directions.
 */
#include "listfilter.h"

#include <array>
#include <utility>

namespace vantrel {

namespace {

constexpr std::array<std::pair<ListFilter::Kind, const char *>, 6> Named = {{
    {ListFilter::Kind::Today, "today"},
    {ListFilter::Kind::Week, "week"},
    {ListFilter::Kind::Overdue, "overdue"},
    {ListFilter::Kind::Inbox, "inbox"},
    {ListFilter::Kind::Calendar, "calendar"},
    {ListFilter::Kind::Pomodoro, "pomodoro"},
}};

constexpr char TagPrefix[] = "tag:";

}  // namespace

ListFilter ListFilter::parse(const QString &text) {
    for (const auto &[kind, name] : Named) {
        if (text == QLatin1String(name)) return of(kind);
    }
    // sizeof counts the closing zero, so this cuts 4 characters: "tag:work" gives the id "work".
    if (text.startsWith(QLatin1String(TagPrefix))) return tag(text.mid(qsizetype(sizeof(TagPrefix)) - 1));
    // Text matching neither a name nor the prefix, empty text included, is taken as a project id.
    return project(text);
}

QString ListFilter::format() const {
    if (m_kind == Kind::Tag) return QLatin1String(TagPrefix) + m_id;
    if (m_kind == Kind::Project) return m_id;
    for (const auto &[kind, name] : Named) {
        if (kind == m_kind) return QLatin1String(name);
    }
    return {};
}

}  // namespace vantrel
