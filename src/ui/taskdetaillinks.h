#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace vantrel {

// One piece of a task's notes in preview mode: plain text, or a link with
// the address it opens.
struct NoteRun {
    QString text;
    QString target;  // empty for plain text
    bool operator==(const NoteRun &) const = default;
};

// Cuts notes into plain runs and web links ("http://...", "https://...",
// "www...." up to the next white space). A "www." link opens over https.
[[nodiscard]] QList<NoteRun> splitNoteLinks(const QString &notes);

// The same as a list of maps {text, target} for QML.
[[nodiscard]] QVariantList noteRunsForQml(const QString &notes);

}  // namespace vantrel
