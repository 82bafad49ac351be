#pragma once

// After a pass, on the interface thread: the store takes what the worker
// wrote and removed, in shares, so no turn of the interface's event loop is
// long. Each record is read again by id from the interface thread's own
// record store: an edit made here while the pass ran is what the store
// shows, never the pass's older copy.
#include "recordstore.h"

#include <QObject>

#include <functional>

namespace vantrel {

class AppStore;

// One record a pass wrote (or whose project it cleared) or removed here, by
// the index of its table (synctables.h).
struct TouchedRecord {
    int table = 0;
    QString id;
    bool removed = false;
};
// What a pass changed here, in the order it did so: only ids, so the
// records' memory stays on the worker.
using ChangeSet = QList<TouchedRecord>;

// Records read again and handed to the store per turn of the event loop, at
// most, and the time a turn may take.
constexpr qsizetype StoreShare = 4000;
constexpr qint64 StoreShareMs = 8;

// Starts the update of `store` with `changes` (in the order the pass made
// them); `done` once the store holds all of it, or with a failure of the
// local read. Stops, without calling `done`, when `context` goes.
void updateStore(QObject *context, AppStore &store, RecordStore &records, ChangeSet changes,
                 std::function<void(Status)> done);

}  // namespace vantrel
