#pragma once

#include "appstore.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace vantrel {

// The sidebar's "Import backup…": the user picks a file, which is read and
// checked at once; a good file waits for the choice of merge or replace, a
// bad one shows what is wrong and where. Nothing is written before run().
//   BackupImport { store: Store }  chooseFile(path), run(replace), reset()
class BackupImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    // "idle", "choosing" (a checked file waits for the mode), "failed", "done"
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    // What the user reads: the problem and where it is, or what was imported.
    Q_PROPERTY(QString detail READ detail NOTIFY stateChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY stateChanged)

public:
    using QObject::QObject;

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] QString state() const { return m_state; }
    [[nodiscard]] QString fileName() const { return m_fileName; }
    [[nodiscard]] QString detail() const { return m_detail; }
    [[nodiscard]] int recordCount() const { return m_recordCount; }

    Q_INVOKABLE void chooseFile(const QString &path);
    Q_INVOKABLE void run(bool replace);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void storeChanged();
    void stateChanged();

private:
    void setState(const QString &state, const QString &detail);

    QPointer<AppStore> m_store;
    QString m_state = QStringLiteral("idle");
    QString m_path;
    QString m_fileName;
    QString m_detail;
    QByteArray m_bytes;
    int m_recordCount = 0;
};

}  // namespace vantrel
