#pragma once

#include "appstore.h"
#include "search.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>

namespace vantrel {

// A shown text with the stretches of `marks` in bold and `markColor`, as
// Qt's styled text; everything else HTML-escaped.
[[nodiscard]] QString markedHtml(const QString &text, const QList<SearchMark> &marks,
                                 const QString &markColor);

// The search panel: results as the user types, grouped by project (group
// heads and result rows in one list), one current result that the arrow keys
// move and Enter opens. Searches every task of the store, completed ones too.
class SearchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString markColor READ markColor WRITE setMarkColor NOTIFY markColorChanged)
    // Row of the current result; -1 when there is none.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)
    Q_PROPERTY(int total READ total NOTIFY resultsChanged)
    // Matching tasks beyond the ones listed.
    Q_PROPERTY(int more READ more NOTIFY resultsChanged)

public:
    static constexpr int Limit = 100;

    enum Kind { GroupHead, Result };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        GroupNameRole,
        GroupColorRole,
        TaskIdRole,
        TitleRole,
        TitleHtmlRole,
        DetailFieldRole,
        DetailHtmlRole,
        DueLabelRole,
        CompletedRole,
        CurrentRole,
    };

    explicit SearchModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] QString markColor() const { return m_markColor; }
    void setMarkColor(const QString &color);
    [[nodiscard]] int currentRow() const { return m_current; }
    [[nodiscard]] int total() const { return static_cast<int>(m_results.total); }
    [[nodiscard]] int more() const { return static_cast<int>(m_results.total - m_results.shown); }

    // Gestures.
    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void setCurrentRow(int row);
    // Opens the current result in the detail panel; false when there is none.
    Q_INVOKABLE bool openCurrent();
    Q_INVOKABLE void open(const QString &taskId);

Q_SIGNALS:
    void storeChanged();
    void queryChanged();
    void markColorChanged();
    void currentRowChanged();
    void resultsChanged();
    void opened(const QString &taskId);

private:
    struct Row {
        Kind kind;
        int group;
        int hit = -1;
    };
    void recordsChanged();
    void run();
    void moveTo(int row);
    [[nodiscard]] const SearchHit *hitAt(int row) const;

    QPointer<AppStore> m_store;
    QString m_query;
    QString m_markColor = QStringLiteral("#4f46e5");
    SearchIndex m_index;
    bool m_indexStale = true;
    SearchResults m_results;
    QList<Row> m_rows;
    int m_current = -1;
};

}  // namespace vantrel
