/*
 * Turns calendar text into checked records, records into calendar text, and checked records into
 * stored ones. Reading makes two passes: the first collects each usable component with its fields,
 * the second sorts them into tasks and subtasks, which needs all the UIDs because a subtask may
 * come before its parent. The result touches no store until importIcs writes it, inside one
 * writeTogether call. A record's id is its UID in both directions, so a later import can match
 * exported records to those already here.
 */
#include "icsfile.h"

#include "icalmapping.h"
#include "recordstore.h"

#include <QHash>
#include <QUuid>

#include <libical/ical.h>

namespace vantrel {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Read {
    TodoFields fields;
    // Borrowed from the calendar that readIcs owns, so it is valid only until that function
    // returns. The second pass needs it to name the component in an error.
    icalcomponent *component;
};

Error componentError(icalcomponent *c, const QString &property, const QString &what) {
    return failure(QStringLiteral("%1 \"%2\": %3: %4")
                       .arg(QString::fromUtf8(icalcomponent_kind_to_string(icalcomponent_isa(c))),
                            componentName(c), property, what));
}

}  // namespace

Result<IcsContents> readIcs(const QByteArray &bytes, const IcsReferences &known) {
    auto parsed = parseCalendar(bytes);
    if (!parsed) return failure(parsed.error());
    icalcomponent *cal = parsed.value().get();

    QList<Read> read;
    // Maps a UID to an index into `read`, not to an address, because appending may move the
    // elements.
    QHash<QString, qsizetype> byUid;
    for (icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind != ICAL_VTODO_COMPONENT && kind != ICAL_VEVENT_COMPONENT) continue;
        // An event becomes a task only with a date.
        if (kind == ICAL_VEVENT_COMPONENT && !icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY))
            continue;
        // One occurrence of a series is read with its series.
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) continue;
        auto fields = readTodo(c);
        if (!fields) return failure(fields.error());
        TodoFields f = std::move(fields).value();
        // A component without a UID gets a fresh id at each reading, so merging the same file
        // twice adds it twice.
        if (f.task.id.isEmpty()) f.task.id = newId();
        if (byUid.contains(f.task.id))
            return componentError(c, QStringLiteral("UID"), QStringLiteral("appears twice in the file"));
        byUid.insert(f.task.id, read.size());
        read.append({std::move(f), c});
    }

    IcsContents out;
    QHash<QString, QString> tagByName;
    // Keys are lower case, so a category "work" finds an existing tag "Work".
    for (const Tag &t : known.tags) tagByName.insert(t.name.trimmed().toLower(), t.id);
    for (const Read &r : std::as_const(read)) {
        if (r.fields.parentUid) {
            // A subtask belongs to the top task of its chain: the records hold one level.
            QString parent = *r.fields.parentUid;
            // Climbs while the parent is itself a subtask in the file. With A on top, B under A
            // and C under B, C starts at B, moves to A and stops, so its task_id is A. If A and B
            // name each other, the climb from A reaches A again, finds it in `seen` and fails
            // instead of looping. Starting the set with the task's own id also catches a task that
            // is its own parent.
            QSet<QString> seen{r.fields.task.id};
            while (byUid.contains(parent) && read.at(byUid.value(parent)).fields.parentUid) {
                if (seen.contains(parent))
                    return componentError(r.component, QStringLiteral("RELATED-TO"),
                                          QStringLiteral("the tasks are each other's parents"));
                seen.insert(parent);
                parent = *read.at(byUid.value(parent)).fields.parentUid;
            }
            // The climb may end outside the file; that is accepted only for a task the caller
            // listed as known.
            if (!byUid.contains(parent) && !known.taskIds.contains(parent))
                return componentError(r.component, QStringLiteral("RELATED-TO"),
                                      QStringLiteral("no task \"%1\" in the file or here").arg(parent));
            Subtask s;
            s.id = r.fields.task.id;
            s.task_id = parent;
            s.title = r.fields.task.title;
            s.status = r.fields.task.status;
            out.subtasks.append(s);
            continue;
        }
        Task t = r.fields.task;
        // A project that does not exist here is dropped, and the task is kept without one.
        if (t.project_id && !known.projectIds.contains(*t.project_id)) t.project_id.reset();
        for (const QString &name : r.fields.categories) {
            const QString key = name.toLower();
            if (tagByName.contains(key)) continue;
            Tag tag;
            tag.id = newId();
            tag.name = name;
            // Entered at once, so "Home" in one task and "home" in a later one give a single new
            // tag, spelled as first met.
            tagByName.insert(key, tag.id);
            out.newTags.append(tag);
        }
        out.tasks.append(t);
    }
    return out;
}

QByteArray writeIcs(const QList<Task> &tasks, const QList<Subtask> &subtasks, const QList<Tag> &tags,
                    const QDateTime &now) {
    IcalComponent cal = newCalendar();
    for (const Task &t : tasks) {
        IcalComponent todo = newTodo(t.id);
        writeTask(todo.get(), t, categoriesOf(t, tags), now);
        if (hasValue(t.project_id)) {
            // The property belongs to the component once added, so it is not freed here. readTodo
            // takes the project back from it.
            icalproperty *p = icalproperty_new_x(t.project_id->toUtf8().constData());
            icalproperty_set_x_name(p, "X-VANTREL-PROJECT");
            icalcomponent_add_property(todo.get(), p);
        }
        // The calendar takes ownership; release() keeps the component from being freed a second
        // time.
        icalcomponent_add_component(cal.get(), todo.release());
    }
    for (const Subtask &s : subtasks) {
        IcalComponent todo = newTodo(s.id);
        writeSubtask(todo.get(), s, s.task_id, now);
        icalcomponent_add_component(cal.get(), todo.release());
    }
    return calendarText(cal.get());
}

Result<ImportSummary> importIcs(RecordStore &records, const IcsContents &contents, ImportMode mode) {
    ImportSummary summary;
    // Table name and id of each record saved, in the form the deletion records use, for the
    // comparison at the end.
    QSet<QPair<QString, QString>> written;
    const Status done = records.writeTogether([&]() -> Status {
        auto tasks = records.getTasks();
        if (!tasks) return failure(tasks.error());
        auto subtasks = records.getSubtasks();
        if (!subtasks) return failure(subtasks.error());
        // These sets are taken before anything changes. The later choice between updated and added
        // therefore reflects the state before the import, even after removals.
        QHash<QString, Task> localTasks;
        for (const Task &t : std::as_const(tasks.value())) localTasks.insert(t.id, t);
        QSet<QString> localSubtasks;
        for (const Subtask &s : std::as_const(subtasks.value())) localSubtasks.insert(s.id);
        QSet<QString> fileTasks;
        for (const Task &t : contents.tasks) fileTasks.insert(t.id);
        QSet<QString> fileSubtasks;
        for (const Subtask &s : contents.subtasks) fileSubtasks.insert(s.id);

        if (mode == ImportMode::Replace) {
            for (const Subtask &s : std::as_const(subtasks.value())) {
                // A subtask whose task is not in the file is passed over and not counted; the next
                // loop deals with the tasks the file lacks.
                if (fileSubtasks.contains(s.id) || !fileTasks.contains(s.task_id)) continue;
                if (auto st = records.deleteSubtask(s.id); !st) return failure(st.error());
                ++summary.removed;
            }
            for (const Task &t : std::as_const(tasks.value())) {
                if (fileTasks.contains(t.id)) continue;
                if (auto st = records.deleteTask(t.id); !st) return failure(st.error());
                ++summary.removed;
            }
        }
        for (const Tag &tag : contents.newTags) {
            if (auto st = records.saveTag(tag); !st) return st;
            ++summary.added;
        }
        for (Task t : contents.tasks) {
            // Merge leaves a task that is already here untouched, even if the file's version
            // differs; replace overwrites it.
            const auto here = localTasks.constFind(t.id);
            if (here != localTasks.cend()) {
                if (mode == ImportMode::Merge) {
                    ++summary.skipped;
                    continue;
                }
                // The focus count is this program's own and no file carries it.
                t.pomodoro_count = here->pomodoro_count;
            }
            if (auto st = records.saveTask(t); !st) return st;
            here != localTasks.cend() ? ++summary.updated : ++summary.added;
            written.insert({QStringLiteral("tasks"), t.id});
        }
        for (const Subtask &s : contents.subtasks) {
            const bool here = localSubtasks.contains(s.id);
            if (here && mode == ImportMode::Merge) {
                ++summary.skipped;
                continue;
            }
            if (auto st = records.saveSubtask(s); !st) return st;
            here ? ++summary.updated : ++summary.added;
            written.insert({QStringLiteral("subtasks"), s.id});
        }
        // A record the file brings back is no longer deleted: a synchronisation must not delete it again.
        auto tombstones = records.getDeletedRecords();
        if (!tombstones) return failure(tombstones.error());
        QList<DeletedRecord> back;
        for (const DeletedRecord &d : std::as_const(tombstones.value())) {
            // Records that merge skipped, or that replace removed and did not write again, are not
            // in `written`, so their tombstones stay.
            if (written.contains({d.table_name, d.record_id})) back.append(d);
        }
        return back.isEmpty() ? success() : records.removeDeletedRecords(back);
    });
    if (!done) return failure(done.error());
    return summary;
}

}  // namespace vantrel
