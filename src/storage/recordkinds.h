/*
 * Ties each record type to its names and its JSON reader at compile time, so a template written
 * over T can reach them as Kind<T>::table, Kind<T>::key and Kind<T>::fromJson without a switch.
 * The readers only forward to the functions declared in records.h.
 */
#pragma once

// What both record stores know of each record type: its table (the name its
// tombstones carry) and its page-storage key.

#include "records.h"

#include <QJsonObject>

namespace vantrel::recordkind {

// Declared without a body, so using Kind with a type that has no specialisation below fails to
// compile.
template <typename T>
struct Kind;

template <>
struct Kind<Project> {
    static constexpr const char *table = "projects";
    static constexpr const char *key = "korvel_projects";
    static Project fromJson(const QJsonObject &o) { return projectFromJson(o); }
};

template <>
struct Kind<Tag> {
    static constexpr const char *table = "tags";
    static constexpr const char *key = "korvel_tags";
    static Tag fromJson(const QJsonObject &o) { return tagFromJson(o); }
};

template <>
struct Kind<Task> {
    static constexpr const char *table = "tasks";
    static constexpr const char *key = "korvel_tasks";
    static Task fromJson(const QJsonObject &o) { return taskFromJson(o); }
};

template <>
struct Kind<Subtask> {
    static constexpr const char *table = "subtasks";
    static constexpr const char *key = "korvel_subtasks";
    static Subtask fromJson(const QJsonObject &o) { return subtaskFromJson(o); }
};

template <>
struct Kind<Attachment> {
    static constexpr const char *table = "attachments";
    static constexpr const char *key = "korvel_attachments";
    static Attachment fromJson(const QJsonObject &o) { return attachmentFromJson(o); }
};

// Tombstones are records with a table and key of their own; their table_name field holds the table
// of the record that was removed.
template <>
struct Kind<DeletedRecord> {
    static constexpr const char *table = "deleted_records";
    static constexpr const char *key = "korvel_deleted_records";
    static DeletedRecord fromJson(const QJsonObject &o) { return deletedRecordFromJson(o); }
};

}  // namespace vantrel::recordkind
