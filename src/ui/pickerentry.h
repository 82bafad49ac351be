#pragma once

#include "appstore.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

namespace vantrel {

// One typed date or time field of a form, with the picker it opens. The form
// binds `value` to what it holds; the field shows `text`. A typed text that
// is not a real date or time is marked (`invalid`, `message`) and never
// committed; leaving the field puts the held value back. `committed` carries
// only valid values, or "" when the field was cleared.
class PickerEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool invalid READ invalid NOTIFY textChanged)
    // Why the text is refused, in the interface language; empty while valid.
    Q_PROPERTY(QString message READ message NOTIFY textChanged)

public:
    using QObject::QObject;

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] QString value() const { return m_value; }
    void setValue(const QString &value);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool invalid() const { return !m_text.isEmpty() && !accepts(m_text); }
    [[nodiscard]] QString message() const;

    // Whether `text` may be stored in this field.
    [[nodiscard]] virtual bool accepts(const QString &text) const = 0;

    // Typing in the field.
    Q_INVOKABLE void edit(const QString &text);
    // Enter or leaving the field: a valid text (or none) is committed, any
    // other is undone. Answers whether the text was committed.
    Q_INVOKABLE bool leave();
    // A choice from the picker; refused when it is not valid.
    Q_INVOKABLE bool pick(const QString &value);
    Q_INVOKABLE void clear() { pick(QString()); }

Q_SIGNALS:
    void storeChanged();
    void valueChanged();
    void textChanged();
    void committed(const QString &value);

protected:
    [[nodiscard]] virtual const char *messageKey() const = 0;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QDate today() const { return now().date(); }
    [[nodiscard]] QString language() const;
    virtual void onValueChanged() {}

private:
    void setText(const QString &text);

    QPointer<AppStore> m_store;
    QString m_value;
    QString m_text;
};

// A date field with its month grid. The grid's keyboard cursor is a day that
// arrows and Page Up/Down move; the shown month follows the cursor.
class DateEntry : public PickerEntry {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cursor READ cursor NOTIFY gridChanged)
    Q_PROPERTY(QString title READ title NOTIFY gridChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY gridChanged)
    // {date, day, today, selected, cursor}; the leading empty cells have date "".
    Q_PROPERTY(QVariantList cells READ cells NOTIFY gridChanged)

public:
    explicit DateEntry(QObject *parent = nullptr);

    [[nodiscard]] bool accepts(const QString &text) const override;
    [[nodiscard]] QString cursor() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QStringList weekdays() const;
    [[nodiscard]] QVariantList cells() const;

    // Opening the grid: the cursor on the held date, else on today.
    Q_INVOKABLE void openGrid();
    Q_INVOKABLE void moveCursor(int days);
    // The same day number in another month, or that month's last day.
    Q_INVOKABLE void moveMonths(int months);
    Q_INVOKABLE bool pickCursor();
    Q_INVOKABLE bool pickToday();
    Q_INVOKABLE bool pickTomorrow();

Q_SIGNALS:
    void gridChanged();

protected:
    [[nodiscard]] const char *messageKey() const override { return "invalid_date"; }
    void onValueChanged() override { Q_EMIT gridChanged(); }

private:
    void setCursor(const QDate &day);

    QDate m_cursor;
};

// A time field with its list of times every quarter of an hour.
class TimeEntry : public PickerEntry {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList times READ times CONSTANT)
    // The list entry to show highlighted: the typed or held time, else the
    // quarter hour at or before it, else the next quarter hour from now.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY textChanged)

public:
    explicit TimeEntry(QObject *parent = nullptr);

    [[nodiscard]] bool accepts(const QString &text) const override;
    [[nodiscard]] QStringList times() const;
    [[nodiscard]] int currentIndex() const;

protected:
    [[nodiscard]] const char *messageKey() const override { return "invalid_time"; }
};

}  // namespace vantrel
