/*
 * Runs an AppStore over JSON pages in a temporary directory, with time held still by a FixedClock.
 * The helpers add projects, tags and tasks through the store's own calls and hand back what it
 * made. A helper whose store call fails ends the run through qFatal, so tests use its result
 * unchecked.
 */
#pragma once

// A store on a fixed clock, backed by a temporary page store, for the
// screens' view-model tests.

#include "appstore.h"
#include "clock.h"
#include "pagerecordstore.h"
#include "pagestorage.h"
#include "recordstore.h"

#include <QTemporaryDir>
#include <QTest>

namespace vantrel::testing {

// Members are built in the order written and destroyed in reverse. Each one uses those above it,
// so the order must stay.
struct ScreenFixture {
    QTemporaryDir dir;
    // Monday 10 March 2025, 09:00 local time.
    FixedClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    PageStorage pages{dir.filePath(QStringLiteral("pages.json"))};
    PageRecordStore records{pages};
    AppStore store{records, pages, clock};

    Project project(const QString &name, const OptText &parent = std::nullopt,
                    const OptText &color = std::nullopt) {
        auto r = store.addProject(name, color, QStringLiteral("Folder"), parent);
        if (!r.ok()) qFatal("addProject failed: %s", qPrintable(r.error()));
        return r.value();
    }
    Tag tag(const QString &name, const OptText &color = std::nullopt) {
        auto r = store.addTag(name, color);
        if (!r.ok()) qFatal("addTag failed: %s", qPrintable(r.error()));
        return r.value();
    }
    Task task(const QString &title, const OptText &due = std::nullopt,
              const OptText &projectId = std::nullopt, qint64 status = 0) {
        NewTask args;
        args.title = title;
        args.due_date = due;
        args.project_id = projectId;
        auto r = store.addTask(args);
        if (!r.ok()) qFatal("addTask failed: %s", qPrintable(r.error()));
        Task t = r.value();
        // A non-zero status needs a second write after the add.
        if (status != 0) {
            t.status = status;
            if (!store.updateTask(t).ok()) qFatal("updateTask failed");
        }
        return t;
    }
    // A LocalDate relative to the fixture's today.
    [[nodiscard]] QString day(int offset) const {
        // day(-1) gives 2025-03-09.
        return clock.now().date().addDays(offset).toString(Qt::ISODate);
    }
};

}  // namespace vantrel::testing
