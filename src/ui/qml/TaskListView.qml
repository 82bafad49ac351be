// The task list for the active filter, with the add form.
// API: none; reads the filter and the tasks from Store.
import QtQuick

Item {
    id: root
}
