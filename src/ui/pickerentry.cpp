/*
 * Keeps the text typed in a field apart from the value its form holds, and supplies the choices
 * for a month grid and a quarter-hour list. Typing changes only the text; leave and pick test it
 * with the subclass's accepts and emit committed. Neither changes the held value: that comes back
 * through setValue, which also brings the text into line. The store provides the language and the
 * clock.
 */
#include "pickerentry.h"

#include "catalogue.h"
#include "clock.h"
#include "dates.h"
#include "monthgrid.h"
#include "rebind.h"

#include <QTime>

namespace vantrel {

void PickerEntry::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        // Texts follow the language.
        connect(m_store, &AppStore::languageChanged, this, &PickerEntry::textChanged);
        // For a date field this hook emits gridChanged, so the month title and weekday names are
        // read again.
        connect(m_store, &AppStore::languageChanged, this, &PickerEntry::onValueChanged);
    }
    Q_EMIT storeChanged();
    Q_EMIT textChanged();
    onValueChanged();
}

void PickerEntry::setValue(const QString &value) {
    // The held value changing (a save, another task) replaces what is typed.
    const bool changed = m_value != value;
    m_value = value;
    // Runs even when the value is the same, so setting it again drops an unfinished edit. The
    // value is stored first, so listeners to textChanged already see the new one.
    setText(value);
    if (changed) {
        Q_EMIT valueChanged();
        onValueChanged();
    }
}

QString PickerEntry::message() const {
    return invalid() ? translate(QString::fromLatin1(messageKey()), language()) : QString();
}

void PickerEntry::edit(const QString &text) {
    setText(text);
}

bool PickerEntry::leave() {
    // Trimming first makes a text of nothing but spaces count as cleared.
    const QString typed = m_text.trimmed();
    if (!typed.isEmpty() && !accepts(typed)) {
        setText(m_value);
        return false;
    }
    setText(typed);
    // An unchanged text still returns true but emits nothing, as there is nothing to save.
    if (typed != m_value) Q_EMIT committed(typed);
    return true;
}

bool PickerEntry::pick(const QString &value) {
    // An empty value skips the check because clear() picks one to empty the field.
    if (!value.isEmpty() && !accepts(value)) return false;
    setText(value);
    if (value != m_value) Q_EMIT committed(value);
    return true;
}

QDateTime PickerEntry::now() const {
    // today() takes its date from this, so without the conversion a UTC clock could give the wrong
    // day near midnight.
    return (m_store ? m_store->clock().now() : QDateTime::currentDateTime()).toLocalTime();
}

QString PickerEntry::language() const {
    return m_store ? m_store->language() : QString();
}

void PickerEntry::setText(const QString &text) {
    if (m_text == text) return;
    m_text = text;
    Q_EMIT textChanged();
}

// ---- dates

DateEntry::DateEntry(QObject *parent) : PickerEntry(parent) {}

bool DateEntry::accepts(const QString &text) const {
    return isValidLocalDate(text);
}

QString DateEntry::cursor() const {
    return formatLocalDate(m_cursor);
}

QString DateEntry::title() const {
    return m_cursor.isValid() ? monthGridTitle(m_cursor.year(), m_cursor.month(), language()) : QString();
}

QStringList DateEntry::weekdays() const {
    return monthGridWeekdays(language());
}

QVariantList DateEntry::cells() const {
    QVariantList out;
    if (!m_cursor.isValid()) return out;
    const QDate selected = isValidLocalDate(value()) ? parseLocalDate(value()) : QDate();
    for (const MonthGridCell &cell : monthGridCells(m_cursor.year(), m_cursor.month(), today())) {
        // Two invalid dates compare equal, so without the isEmpty tests the leading cells would be
        // marked as selected whenever no valid date is held.
        out.append(QVariantMap{{QStringLiteral("date"), cell.localDate},
                               {QStringLiteral("day"), cell.day},
                               {QStringLiteral("today"), cell.isToday},
                               {QStringLiteral("selected"), !cell.isEmpty() && cell.date == selected},
                               {QStringLiteral("cursor"), !cell.isEmpty() && cell.date == m_cursor}});
    }
    return out;
}

void DateEntry::openGrid() {
    // A valid typed date wins over the held one: the grid shows what is on screen.
    const QString shown = accepts(text()) ? text() : value();
    const QDate held = isValidLocalDate(shown) ? parseLocalDate(shown) : QDate();
    setCursor(held.isValid() ? held : today());
}

void DateEntry::moveCursor(int days) {
    setCursor((m_cursor.isValid() ? m_cursor : today()).addDays(days));
}

// The day is taken from the current cursor, not remembered: 31 January moves to the last day of
// February, and the next step gives that same day in March.
void DateEntry::moveMonths(int months) {
    // QDate::addMonths keeps the day or falls back to the month's last day.
    setCursor((m_cursor.isValid() ? m_cursor : today()).addMonths(months));
}

bool DateEntry::pickCursor() {
    return m_cursor.isValid() && pick(cursor());
}

bool DateEntry::pickToday() {
    return pick(formatLocalDate(today()));
}

bool DateEntry::pickTomorrow() {
    return pick(formatLocalDate(today().addDays(1)));
}

// A move out of range leaves the cursor where it was and emits nothing. Setting the same day again
// does emit, so openGrid refreshes the cells each time it sets a cursor.
void DateEntry::setCursor(const QDate &day) {
    // Keep to years a LocalDate can be written in.
    if (!day.isValid() || day.year() < 1 || day.year() > 9999) return;
    m_cursor = day;
    Q_EMIT gridChanged();
}

// ---- times

TimeEntry::TimeEntry(QObject *parent) : PickerEntry(parent) {}

bool TimeEntry::accepts(const QString &text) const {
    return isValidTimeOfDay(text);
}

QStringList TimeEntry::times() const {
    QStringList out;
    // 24 hours of 4 quarters; currentIndex relies on this order and step.
    out.reserve(96);
    for (int minutes = 0; minutes < 24 * 60; minutes += 15)
        out.append(QTime(minutes / 60, minutes % 60).toString(QStringLiteral("HH:mm")));
    return out;
}

int TimeEntry::currentIndex() const {
    const QString shown = accepts(text()) ? text() : value();
    if (!accepts(shown)) {
        // Nothing held: the next quarter hour from now.
        const QTime clock = now().time();
        // Adding 14 rounds up to a quarter: 10:01 gives 615 / 15 = 41, which is 10:15, while 10:00
        // stays at 40. From 23:46 on the result is 96, which wraps to 0 for 00:00.
        return ((clock.hour() * 60 + clock.minute() + 14) / 15) % 96;
    }
    const QTime time = QTime::fromString(shown, QStringLiteral("HH:mm"));
    // Rounds down: 10:40 gives 640 / 15 = 42, the entry 10:30.
    return (time.hour() * 60 + time.minute()) / 15;
}

}  // namespace vantrel
