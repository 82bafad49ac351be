// One task of the task list: check button, title, chips (checklist counter,
// due label, time, focus count, tags), the inline checklist and the priority
// pill. `completed` gives the faded row of the completed section.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property var list                 // TaskListModel
    property string taskId
    property string title
    property int priority: 0
    property string dueLabel
    property bool dueOverdue: false
    property string dueTime
    property int pomodoroCount: 0
    property string checklist
    property var subtasks: []
    property var tags: []
    property bool selected: false
    property bool compact: false
    property bool completed: false
    // The list has the keyboard: the selected row shows the focus ring.
    property bool keyboardFocus: false
    // A click on the row (not on its buttons).
    signal picked()

    readonly property bool hovered: hover.hovered
    readonly property color priorityColor: priority === 3 ? Theme.shade("red", 500)
                                         : priority === 2 ? Theme.shade("orange", 500)
                                         : priority === 1 ? Theme.shade("blue", 500) : Theme.shade("zinc", 400)
    readonly property int chipSize: compact ? 9 : 10

    objectName: "taskRow_" + taskId
    readonly property string priorityText: priority === 3 ? I18n.strings.priority_label_high
                                         : priority === 2 ? I18n.strings.priority_label_med
                                         : priority === 1 ? I18n.strings.priority_label_low : ""
    // What a screen reader says for the row: title, due date, priority, checklist, state.
    readonly property string spokenText: {
        const parts = [title];
        if (!completed) {
            parts.push(dueLabel !== "" ? dueLabel + (dueTime !== "" ? " " + dueTime : "")
                                       : (I18n.more.a11y_no_due_date ?? ""));
            if (dueOverdue) parts.push(I18n.strings.overdue ?? "");
        }
        if (priority > 0) parts.push((I18n.strings.priority ?? "") + ": " + priorityText);
        if (!completed && checklist !== "") parts.push(checklist + " " + (I18n.more.a11y_subtasks_done ?? ""));
        parts.push(completed ? (I18n.more.a11y_done ?? "") : (I18n.more.a11y_open ?? ""));
        return parts.join(", ");
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: spokenText
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: root.list.selectTask(root.taskId)
    implicitHeight: content.implicitHeight + (compact ? 16 : 20)
    radius: Theme.radiusButton
    opacity: completed && !hovered ? 0.6 : 1
    color: selected && !completed ? (Theme.dark ? Theme.shade("indigo", 950, 0.3) : Theme.shade("indigo", 50))
         : hovered ? (Theme.dark ? Theme.shade("zinc", 900) : Theme.shade("zinc", 50))
         : Theme.background
    border.width: 1
    border.color: selected && !completed ? (Theme.dark ? Theme.shade("indigo", 700) : Theme.shade("indigo", 200))
                                        : (Theme.dark ? Theme.shade("zinc", 800, 0.6) : Theme.shade("zinc", 100))

    HoverHandler { id: hover }
    TapHandler { onTapped: { root.list.selectTask(root.taskId); root.picked(); } }
    FocusRing { visible: root.keyboardFocus && root.selected }

    // Check button
    Rectangle {
        id: check
        objectName: "checkButton"
        x: 12
        y: compact ? 9 : 11
        width: root.compact ? 18 : 20
        height: width
        radius: width / 2
        color: root.completed ? Theme.shade("indigo", 500) : "transparent"
        border.width: root.completed ? 0 : 2
        border.color: root.priorityColor
        Accessible.role: Accessible.CheckBox
        Accessible.name: root.title
        Accessible.checkable: true
        Accessible.checked: root.completed
        Accessible.onPressAction: root.list.toggleTask(root.taskId)
        Accessible.onToggleAction: root.list.toggleTask(root.taskId)
        Icon { anchors.centerIn: parent; visible: root.completed; name: "check"; size: parent.width - 6; color: "white" }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.list.toggleTask(root.taskId)
        }
    }

    Column {
        id: content
        anchors { left: check.right; leftMargin: 10; right: pill.left; rightMargin: 8 }
        y: root.compact ? 8 : 10
        spacing: 4

        Text {
            objectName: "title"
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            property bool mayElide: true  // the user's words
            font.family: Theme.fontFamily
            font.pixelSize: root.compact ? 12 : 14
            font.weight: Font.Medium
            font.strikeout: root.completed
            color: root.completed ? Theme.shade("zinc", 400) : Theme.strongText
        }

        Flow {
            width: parent.width
            spacing: 6
            visible: children.length > 1
            // Each chip is built only while the task has something to show
            // in it: most rows show one or two of the four.
            Loader {
                active: !root.completed && root.checklist !== ""
                visible: active
                sourceComponent: TaskRowChip { text: root.checklist; size: root.chipSize; fg: Theme.mutedText }
            }
            Loader {
                active: !root.completed && root.dueLabel !== ""
                visible: active
                sourceComponent: TaskRowChip {
                    icon: "event"; text: root.dueLabel; size: root.chipSize; objectName: "dueChip"
                    fg: root.dueOverdue ? Theme.shade("red", 500) : Theme.mutedText
                    bg: root.dueOverdue ? Theme.shade("red", 500, 0.1) : (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100))
                }
            }
            Loader {
                active: !root.completed && root.dueTime !== ""
                visible: active
                sourceComponent: TaskRowChip { icon: "schedule"; text: root.dueTime; size: root.chipSize
                                               fg: Theme.shade("indigo", 500); bg: Theme.shade("indigo", 500, 0.1) }
            }
            Loader {
                active: !root.completed && root.pomodoroCount > 0
                visible: active
                sourceComponent: TaskRowChip { icon: "timer"; text: root.pomodoroCount; size: root.chipSize
                                               fg: Theme.shade("rose", 500); bg: Theme.shade("rose", 500, 0.1) }
            }
            Repeater {
                model: root.tags
                TaskRowChip {
                    required property var modelData
                    text: modelData.name
                    size: root.chipSize
                    fg: modelData.color
                    bg: modelData.ground
                    borderColor: modelData.border
                }
            }
        }

        // Inline checklist; clicks here never select the row.
        Column {
            visible: !root.completed && root.subtasks.length > 0
            width: parent.width
            spacing: 2
            Repeater {
                model: root.completed ? [] : root.subtasks
                Item {
                    required property var modelData
                    width: parent ? parent.width : 0
                    height: 18
                    TapHandler {}   // swallows taps that miss the check box
                    Row {
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        Icon {
                            objectName: "subtaskCheck"
                            name: modelData.done ? "check_box" : "check_box_outline_blank"
                            size: 14
                            color: modelData.done ? Theme.shade("indigo", 500) : Theme.shade("zinc", 400)
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: modelData.title
                            Accessible.checkable: true
                            Accessible.checked: modelData.done
                            Accessible.onPressAction: root.list.toggleSubtask(modelData.id)
                            Accessible.onToggleAction: root.list.toggleSubtask(modelData.id)
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor
                                        onClicked: root.list.toggleSubtask(modelData.id) }
                        }
                        Text {
                            text: modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            font.strikeout: modelData.done
                            color: modelData.done ? Theme.shade("zinc", 400) : Theme.text
                        }
                    }
                }
            }
        }
    }

    // Priority pill, or the trash button of a completed row.
    Item {
        id: pill
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        width: root.completed ? 24 : (root.priority > 0 ? pillBox.width : 0)
        height: 24
        Rectangle {
            id: pillBox
            visible: !root.completed && root.priority > 0
            anchors.verticalCenter: parent.verticalCenter
            width: pillText.implicitWidth + 14
            height: 20
            radius: 10
            color: Theme.alpha(root.priorityColor, pillHover.hovered ? 0.2 : 0.1)
            border.width: 1
            border.color: root.priorityColor
            HoverHandler { id: pillHover }
            Text {
                id: pillText
                anchors.centerIn: parent
                text: root.priorityText
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: root.priorityColor
            }
        }
        Loader {
            active: root.completed
            visible: active
            anchors.fill: parent
            sourceComponent: ThemeIconButton {
                objectName: "deleteButton"
                iconName: "delete"; iconSize: 16
                accessibleName: (I18n.strings.delete ?? "") + ": " + root.title
                hoverIconColor: Theme.shade("red", 500)
                onClicked: root.list.requestDelete(root.taskId)
            }
        }
    }
}
