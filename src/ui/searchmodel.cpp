/*
 * Searches the store's tasks and flattens the grouped hits into one list of head and result rows.
 * A new query, language or store leads to run(), as do changed records while a query is typed;
 * run() refreshes a stale index, searches, lays out m_rows and picks the current row. A row holds
 * only positions into m_results, so the two are replaced together inside one model reset. Moves of
 * the current row go through moveTo(), and opening a hit hands its task id to the store.
 */
#include "searchmodel.h"

#include "catalogue.h"
#include "clock.h"
#include "rebind.h"
#include "tasklistmodel.h"

namespace vantrel {

// Marks must come in ascending order without overlap, since `at` carries the end of the previous
// mark. With "Buy milk" and a mark at 4 of length 4, "Buy " is copied plain, "milk" goes into the
// bold part, and `at` becomes 8, leaving an empty tail.
QString markedHtml(const QString &text, const QList<SearchMark> &marks, const QString &markColor) {
    QString out;
    qsizetype at = 0;
    for (const SearchMark &m : marks) {
        // Escaping comes after cutting because marks count characters of the raw text; "&" alone
        // would grow to five characters and shift each later mark.
        out += text.mid(at, m.start - at).toHtmlEscaped();
        out += QStringLiteral("<b><font color=\"%1\">").arg(markColor.toHtmlEscaped());
        out += text.mid(m.start, m.length).toHtmlEscaped();
        out += QLatin1String("</font></b>");
        at = m.start + m.length;
    }
    out += text.mid(at).toHtmlEscaped();
    return out;
}

SearchModel::SearchModel(QObject *parent) : QAbstractListModel(parent) {}

int SearchModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

const SearchHit *SearchModel::hitAt(int row) const {
    // Group heads and rows out of range, -1 included, give null, so m_current can be passed
    // unchecked.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).kind != Result) return nullptr;
    const Row &r = m_rows.at(row);
    // The pointer leads into m_results and is good only until the next run() replaces it.
    return &m_results.groups.at(r.group).hits.at(r.hit);
}

QVariant SearchModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = m_rows.at(index.row());
    const SearchGroup &group = m_results.groups.at(row.group);
    switch (role) {
        // Kind and group roles are answered before the hit lookup, because group heads have no
        // hit.
        case KindRole:
            return row.kind;
        case GroupNameRole:
            return group.projectId.isEmpty()
                       ? translate(QStringLiteral("inbox"), m_store ? m_store->language() : QString())
                       : group.projectName;
        case GroupColorRole:
            return group.projectId.isEmpty() ? QStringLiteral("#14b8a6")
                                             : group.color.value_or(QStringLiteral("#6b7280"));
        default:
            break;
    }
    const SearchHit *hit = hitAt(index.row());
    if (!hit || !m_store) return {};
    // taskIndex is a position in the task list that was searched, so this lookup relies on run()
    // following a change of the tasks.
    const Task &task = m_store->tasks().at(hit->taskIndex);
    switch (role) {
        case TaskIdRole:
            return hit->taskId;
        case TitleRole:
            return hit->title;
        case TitleHtmlRole:
            return markedHtml(hit->title, hit->titleMarks, m_markColor);
        case DetailFieldRole:
            return hit->detailField;
        case DetailHtmlRole:
            return markedHtml(hit->detail, hit->detailMarks, m_markColor);
        case DueLabelRole:
            return hasValue(task.due_date)
                       ? dueLabel(*task.due_date, m_store->clock().now(), m_store->language())
                       : QString();
        case CompletedRole:
            return task.status != 0;
        case CurrentRole:
            return index.row() == m_current;
        default:
            return {};
    }
}

QHash<int, QByteArray> SearchModel::roleNames() const {
    return {{KindRole, "kind"},
            {GroupNameRole, "groupName"},
            {GroupColorRole, "groupColor"},
            {TaskIdRole, "taskId"},
            {TitleRole, "title"},
            {TitleHtmlRole, "titleHtml"},
            {DetailFieldRole, "detailField"},
            {DetailHtmlRole, "detailHtml"},
            {DueLabelRole, "dueLabel"},
            {CompletedRole, "completed"},
            {CurrentRole, "current"}};
}

void SearchModel::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        for (auto sig : {&AppStore::tasksChanged, &AppStore::projectsChanged, &AppStore::tagsChanged,
                         &AppStore::subtasksChanged})
            connect(m_store, sig, this, &SearchModel::recordsChanged);
        // Group names and due labels depend on the language but the index does not, so it is not
        // marked stale here.
        connect(m_store, &AppStore::languageChanged, this, &SearchModel::run);
    }
    // Set before run(), as the index still describes the previous store's records. With a blank
    // query it stays stale until a search needs it.
    m_indexStale = true;
    run();
    Q_EMIT storeChanged();
}

void SearchModel::setQuery(const QString &query) {
    if (m_query == query) return;
    m_query = query;
    Q_EMIT queryChanged();
    run();
}

void SearchModel::setMarkColor(const QString &color) {
    if (m_markColor == color) return;
    m_markColor = color;
    Q_EMIT markColorChanged();
    // The rows themselves stay, so only the two coloured roles are refreshed. An empty list has no
    // last row to name.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1),
                           {TitleHtmlRole, DetailHtmlRole});
}

void SearchModel::recordsChanged() {
    m_indexStale = true;
    // The index is built again when the next search needs it.
    if (!m_query.trimmed().isEmpty()) run();
}

void SearchModel::run() {
    // The task open before the change stays current when it is still found.
    const SearchHit *before = hitAt(m_current);
    // The id is copied, as `before` points into the results that are replaced below.
    const QString currentId = before ? before->taskId : QString();

    beginResetModel();
    m_rows.clear();
    m_results = {};
    if (m_store && !m_query.trimmed().isEmpty()) {
        if (m_indexStale) {
            m_index.rebuild(m_store->tasks(), m_store->subtasks(), m_store->tags());
            m_indexStale = false;
        }
        m_results = searchTasks(m_index, m_query, m_store->tasks(), m_store->projects(), m_store->subtasks(),
                                m_store->tags(), Limit);
        for (int g = 0; g < m_results.groups.size(); ++g) {
            // Groups of two and one hits give head, result, result, head, result: rows 0 to 4 with
            // results at 1, 2 and 4.
            m_rows.append({GroupHead, g});
            for (int h = 0; h < m_results.groups.at(g).hits.size(); ++h) m_rows.append({Result, g, h});
        }
    }
    // Starts at the first result and moves on only if the earlier task is found again. With
    // results at 1, 2 and 4 and that task at 4, current is 1 first and then 4; without it, 1
    // stays.
    int current = -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).kind != Result) continue;
        if (current < 0) current = r;  // the first result
        if (!currentId.isEmpty() && hitAt(r)->taskId == currentId) {
            current = r;
            break;
        }
    }
    m_current = current;
    endResetModel();
    // Sent after the reset, when rows and current row agree. The row number may be the same as
    // before and still stand for another task.
    Q_EMIT resultsChanged();
    Q_EMIT currentRowChanged();
}

void SearchModel::moveTo(int row) {
    if (row == m_current || !hitAt(row)) return;
    const int old = m_current;
    // Changed before the signals, because data() compares against it when the view reads
    // CurrentRole again for the old and new rows.
    m_current = row;
    if (old >= 0) Q_EMIT dataChanged(index(old), index(old), {CurrentRole});
    Q_EMIT dataChanged(index(row), index(row), {CurrentRole});
    Q_EMIT currentRowChanged();
}

void SearchModel::setCurrentRow(int row) {
    moveTo(row);
}

// Steps over group heads and stops at the last result without wrapping round.
void SearchModel::moveDown() {
    for (int r = m_current + 1; r < m_rows.size(); ++r) {
        if (m_rows.at(r).kind == Result) {
            moveTo(r);
            return;
        }
    }
}

void SearchModel::moveUp() {
    for (int r = m_current - 1; r >= 0; --r) {
        if (m_rows.at(r).kind == Result) {
            moveTo(r);
            return;
        }
    }
}

bool SearchModel::openCurrent() {
    const SearchHit *hit = hitAt(m_current);
    if (!hit) return false;
    open(hit->taskId);
    return true;
}

void SearchModel::open(const QString &taskId) {
    // An id the store no longer knows is dropped, with no selection and no signal.
    if (!m_store || !m_store->findTask(taskId)) return;
    m_store->setSelectedTaskId(taskId);
    Q_EMIT opened(taskId);
}

}  // namespace vantrel
