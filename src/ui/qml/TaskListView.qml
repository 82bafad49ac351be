// The task list of the active filter: header with the list's dot and title,
// the add form, the pending tasks (project cards on smart and tag lists, one
// flat list on a project), the empty note and the completed section. One
// virtualized ListView over TaskListModel, so long lists open at once.
// API: none; reads the filter and the tasks from Store.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Rectangle {
    id: root
    color: Theme.background

    // What a row piece shows while it is being taken down.
    readonly property var emptyRow: ({ taskId: "", title: "", priority: 0, dueLabel: "", dueOverdue: false, dueTime: "",
                                       pomodoroCount: 0, checklist: "", subtasks: [], tags: [], selected: false,
                                       compact: false, groupName: "", groupColor: "transparent",
                                       groupGround: "transparent", groupCount: 0 })

    TaskListModel { id: tasks; objectName: "taskListModel"; store: Store }
    AddTaskForm { id: formModel; objectName: "addTaskForm"; store: Store }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        Row {
            anchors { left: parent.left; leftMargin: 32; verticalCenter: parent.verticalCenter }
            spacing: 12
            Rectangle { width: 12; height: 12; radius: 6; color: tasks.color; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "listTitle"
                text: tasks.title
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.strongText
            }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.border }
    }

    ListView {
        id: view
        objectName: "taskListView"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        leftMargin: 32
        rightMargin: 32
        topMargin: 24
        bottomMargin: 24
        clip: true
        model: tasks
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { width: Theme.scrollbarWidth }

        header: Item {
            width: view.width - view.leftMargin - view.rightMargin
            height: addForm.height + 24
            TaskListAddForm { id: addForm; width: parent.width; form: formModel }
        }

        delegate: Loader {
            id: cell
            required property var model
            required property int kind
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            sourceComponent: kind === TaskListModel.GroupHead ? groupHead
                           : kind === TaskListModel.TaskRow ? taskRow
                           : kind === TaskListModel.GroupEnd ? groupEnd
                           : kind === TaskListModel.EmptyNote ? emptyNote
                           : kind === TaskListModel.CompletedToggle ? completedToggle : completedRow
        }
    }

    // Card pieces: a card is its head, its rows and its end, each drawing
    // its stretch of the card's ground and left border.
    Component {
        id: groupHead
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            height: 44
            Rectangle {
                anchors { fill: parent; bottomMargin: -12 }
                radius: Theme.radiusCard
                color: Theme.pick(Theme.shade("zinc", 50), Theme.shade("zinc", 900, 0.4))
                border.width: 1
                border.color: Theme.border
            }
            Rectangle { x: 0; y: 6; width: 4; height: parent.height - 6; color: m.groupColor }
            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: m.groupColor; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "groupName"
                    text: m.groupName.toUpperCase()
                    font.family: Theme.fontFamily; font.pixelSize: 11; font.weight: Font.Bold; font.letterSpacing: 1
                    color: Theme.mutedText
                }
            }
            Rectangle {
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                width: Math.max(22, countText.implicitWidth + 12); height: 20; radius: 10
                color: m.groupGround
                Text { id: countText; anchors.centerIn: parent; text: m.groupCount; color: m.groupColor
                       font.family: Theme.fontFamily; font.pixelSize: 11; font.weight: Font.Bold }
            }
        }
    }
    Component {
        id: taskRow
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            height: row.implicitHeight + (tasks.grouped ? 6 : 8)
            Rectangle {
                visible: tasks.grouped
                anchors.fill: parent
                color: Theme.pick(Theme.shade("zinc", 50), Theme.shade("zinc", 900, 0.4))
                Rectangle { width: 1; anchors { right: parent.right; top: parent.top; bottom: parent.bottom } color: Theme.border }
                Rectangle { width: 4; anchors { left: parent.left; top: parent.top; bottom: parent.bottom } color: m.groupColor }
            }
            TaskRow {
                id: row
                anchors { left: parent.left; right: parent.right; leftMargin: tasks.grouped ? 12 : 0; rightMargin: tasks.grouped ? 10 : 0 }
                list: tasks
                taskId: m.taskId
                title: m.title
                priority: m.priority
                dueLabel: m.dueLabel
                dueOverdue: m.dueOverdue
                dueTime: m.dueTime
                pomodoroCount: m.pomodoroCount
                checklist: m.checklist
                subtasks: m.subtasks
                tags: m.tags
                selected: m.selected
                compact: m.compact
            }
        }
    }
    Component {
        id: groupEnd
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            height: 34
            // The card's bottom: rounded below, squared off where it meets the rows.
            Rectangle {
                id: bottom
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 12
                radius: Theme.radiusCard
                color: Theme.pick(Theme.shade("zinc", 50), Theme.shade("zinc", 900, 0.4))
                border.width: 1
                border.color: Theme.border
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top; rightMargin: 1 }
                height: 6
                color: Theme.pick(Theme.shade("zinc", 50), Theme.shade("zinc", 900, 0.4))
                Rectangle { width: 1; anchors { right: parent.right; top: parent.top; bottom: parent.bottom; rightMargin: -1 } color: Theme.border }
            }
            Rectangle { width: 4; height: 6; color: m.groupColor }
        }
    }
    Component {
        id: emptyNote
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            objectName: "emptyNote"
            height: 160
            Column {
                anchors.centerIn: parent
                spacing: 8
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "check_circle"; size: 32
                       color: Theme.pick(Theme.shade("zinc", 300), Theme.shade("zinc", 700)) }
                Text { text: I18n.strings.all_tasks_completed; font.family: Theme.fontFamily; font.pixelSize: 13
                       color: Theme.shade("zinc", 400) }
            }
        }
    }
    Component {
        id: completedToggle
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            objectName: "completedToggle"
            height: 44
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon { name: tasks.completedOpen ? "expand_more" : "chevron_right"; size: 18; color: Theme.mutedText
                       anchors.verticalCenter: parent.verticalCenter }
                Text { text: I18n.strings.completed + " (" + m.groupCount + ")"; color: Theme.mutedText
                       font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                       anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor
                        onClicked: tasks.completedOpen = !tasks.completedOpen }
        }
    }
    Component {
        id: completedRow
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            height: row.implicitHeight + 6
            TaskRow {
                id: row
                width: parent.width
                list: tasks
                completed: true
                taskId: m.taskId
                title: m.title
                tags: m.tags
            }
        }
    }
}
