/*
 * Backs a flat list view with one map per row and looks values up by role name. setRows updates in
 * place only when the ids match in number and order; otherwise it resets the model, and views
 * rebuild their delegates.
 */
#include "screenrows.h"

namespace vantrel {

RowListModel::RowListModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int key = role - Qt::UserRole - 1;
    if (key < 0 || key >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(key)));
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

QVariantMap RowListModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

void RowListModel::setRows(QList<QVariantMap> rows)
{
    const auto idAt = [](const QList<QVariantMap> &list, int i) { return list.at(i).value(QStringLiteral("id")); };
    // The size check comes first, so the loop never reads past the shorter list. Ids a, b followed
    // by a, b, c therefore reset the model.
    bool sameIds = rows.size() == m_rows.size();
    for (int i = 0; sameIds && i < rows.size(); ++i)
        sameIds = idAt(rows, i) == idAt(m_rows, i);

    if (!sameIds) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = std::move(rows[i]);
        // No roles are named, so views treat every role of the row as changed.
        Q_EMIT dataChanged(index(i), index(i));
    }
}

}  // namespace vantrel
