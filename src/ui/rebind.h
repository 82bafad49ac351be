#pragma once

#include <QObject>
#include <QPointer>

namespace vantrel {

// The start of every view-model's setStore, setHost and setAccount: holds
// `next` in `held` and drops every connection from the object held before to
// `receiver`, so a view-model never hears from an object it let go of.
// false when `next` is already held: nothing changed, nothing to notify.
template <typename T>
bool rebind(QPointer<T> &held, T *next, const QObject *receiver) {
    if (held == next) return false;
    if (held) held->disconnect(receiver);
    held = next;
    return true;
}

}  // namespace vantrel
