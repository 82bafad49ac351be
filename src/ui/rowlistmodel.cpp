/*
 * Serves rows of key-value maps to views, with one role per configured key, and replaces them with
 * as little disturbance as it can. setRows compares the ids of old and new rows, then either
 * resets the model or updates rows in place and grows or shrinks the end. The role numbers given
 * out by roleNames are the ones data and setRows count back from.
 */
#include "rowlistmodel.h"

#include <algorithm>

namespace vantrel {

RowListModel::RowListModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {
    m_keys.reserve(m_roles.size());
    for (const QByteArray &role : m_roles) m_keys.append(QString::fromLatin1(role));
}

int RowListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    // The first role is Qt::UserRole + 1, so key 0 belongs to it; Qt's built-in roles come out
    // negative and give an empty value.
    const int key = role - Qt::UserRole - 1;
    if (key < 0 || key >= m_roles.size()) return {};
    return m_rows.at(index.row()).value(m_keys.at(key));
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

QVariantMap RowListModel::get(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

void RowListModel::setRows(QList<QVariantMap> rows) {
    const auto idAt = [](const QList<QVariantMap> &list, qsizetype i) {
        return list.at(i).value(QStringLiteral("id"));
    };
    // With old ids a, b, c, the new list a, b matches over both common rows and only loses its
    // last row; a, x, c stops matching at 1 and resets.
    const qsizetype common = std::min(rows.size(), m_rows.size());
    qsizetype same = 0;
    while (same < common && idAt(rows, same) == idAt(m_rows, same)) ++same;

    // Rows only added or removed at the end keep the ones before them.
    if (same < common) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    // A changed row names only the roles that changed: a delegate then
    // re-evaluates the bindings on those alone.
    QList<int> changed;
    for (qsizetype i = 0; i < common; ++i) {
        const QVariantMap &before = m_rows.at(i);
        const QVariantMap &after = rows.at(i);
        changed.clear();
        for (int r = 0; r < m_roles.size(); ++r) {
            if (before.value(m_keys.at(r)) != after.value(m_keys.at(r))) changed.append(Qt::UserRole + 1 + r);
        }
        // Stored even when no role changed, because a map may hold entries that are not roles,
        // which get and rows still return.
        m_rows[i] = std::move(rows[i]);
        if (!changed.isEmpty()) {
            const QModelIndex at = index(static_cast<int>(i));
            Q_EMIT dataChanged(at, at, changed);
        }
    }
    if (m_rows.size() > rows.size()) {
        // Both ends are inclusive: going from 5 rows to 3 removes rows 3 to 4.
        beginRemoveRows({}, static_cast<int>(rows.size()), static_cast<int>(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
        Q_EMIT countChanged();
    } else if (rows.size() > m_rows.size()) {
        beginInsertRows({}, static_cast<int>(m_rows.size()), static_cast<int>(rows.size()) - 1);
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
        Q_EMIT countChanged();
    }
}

}  // namespace vantrel
