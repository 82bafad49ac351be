#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace vantrel {

// A list model of plain rows (one QVariantMap each) for the screens' small
// lists: the sidebar's projects and tags, the detail panel's subtasks. Each
// key of `roleNames` is a role. setRows keeps delegates alive when only the
// content of rows changed (same ids in the same order, rows added or removed
// only at the end), so an open rename field or a focused check box survives
// an unrelated store change, and a screen that keys its rows by position
// (the calendar's cells) updates them in place, naming only the roles whose
// values changed.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    RowListModel(QList<QByteArray> roles, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Rows are identified by their "id" entry (which need not be a role:
    // QML cannot name a property "id").
    void setRows(QList<QVariantMap> rows);
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QStringList m_keys;  // the roles as map keys
    QList<QVariantMap> m_rows;
};

}  // namespace vantrel
