// The detail panel of the selected task (Store.selectedTaskId).
// API:
//   readonly property bool open  true while a task is selected and shown.
import QtQuick

Item {
    id: root
    readonly property bool open: false
}
