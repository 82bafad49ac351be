// The calendar's side panel: the selected day written out, the add form with
// its detected date/time pill, and the day's tasks (check button, title,
// time, project). Rows here are not dragged and a click on them does nothing.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Rectangle {
    id: root
    required property var cal
    property bool scrolls: true
    objectName: "calendarSidePanel"
    implicitHeight: head.y + head.height + list.anchors.topMargin + list.contentHeight + list.bottomMargin
    color: Theme.dark ? Theme.shade("zinc", 900, 0.5) : Theme.shade("zinc", 50)

    function focusAddField() { field.forceActiveFocus() }

    // The day and the add form stay in place; the tasks below scroll.
    Column {
        id: head
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 16

        Column {
            spacing: 4
            Text {
                text: I18n.strings.day_details.toUpperCase()
                font.family: Theme.fontFamily; font.pixelSize: 10; font.weight: Font.Bold; font.letterSpacing: 1
                color: Theme.mutedText
            }
            Text {
                objectName: "selectedDayLabel"
                text: root.cal.selectedDayLabel
                font.family: Theme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold
                color: Theme.strongText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        // Add form
        Column {
            width: parent.width
            spacing: 8
            Row {
                width: parent.width
                spacing: 8
                TextField {
                    id: field
                    objectName: "calendarAddText"
                    width: parent.width - 44
                    height: 36
                    placeholderText: I18n.strings.add_quick_task_placeholder
                    text: root.cal.quickText
                    onTextEdited: root.cal.quickText = text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.strongText
                    placeholderTextColor: Theme.shade("zinc", 400)
                    selectByMouse: true
                    background: Rectangle {
                        radius: Theme.radiusButton
                        color: Theme.dark ? Theme.shade("zinc", 950) : "white"
                        border.width: 1
                        border.color: field.activeFocus ? Theme.shade("indigo", 500) : Theme.border
                    }
                    Keys.onReturnPressed: root.cal.addQuickTask()
                    Keys.onEnterPressed: root.cal.addQuickTask()
                    Keys.onPressed: (event) => marks.handleKey(event)
                    Accessible.name: I18n.strings.add_quick_task_placeholder
                    ParsedTextMarks { id: marks; field: field; form: root.cal }
                }
                Rectangle {
                    objectName: "calendarAddButton"
                    width: 36; height: 36
                    radius: Theme.radiusButton
                    color: addMouse.containsMouse && root.cal.canAdd ? Theme.shade("indigo", 700) : Theme.shade("indigo", 600)
                    opacity: root.cal.canAdd ? 1 : 0.5
                    Accessible.role: Accessible.Button
                    Accessible.name: I18n.strings.add
                    Accessible.onPressAction: root.cal.addQuickTask()
                    Icon { anchors.centerIn: parent; name: "add"; size: 20; color: "white" }
                    MouseArea {
                        id: addMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: root.cal.canAdd
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.cal.addQuickTask()
                    }
                }
            }
            Rectangle {
                objectName: "calendarPreview"
                visible: root.cal.hasPreview
                width: Math.min(parent.width, previewRow.implicitWidth + 16)
                height: 24
                radius: 12
                color: Theme.dark ? Theme.shade("indigo", 950, 0.4) : Theme.shade("indigo", 50)
                Row {
                    id: previewRow
                    anchors.centerIn: parent
                    spacing: 6
                    Text { text: I18n.strings.detected; font.family: Theme.fontFamily; font.pixelSize: 11
                           color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
                    TaskRowChip { objectName: "calendarPreviewDate"; visible: root.cal.previewDate !== ""; icon: "event"
                                  text: root.cal.previewDate; fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.12) }
                    TaskRowChip { objectName: "calendarPreviewTime"; visible: root.cal.previewTime !== ""; icon: "schedule"
                                  text: root.cal.previewTime; fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.12) }
                    Repeater {
                        model: root.cal.previewChips
                        TaskRowChip { required property var modelData; objectName: "calendarPreview_" + modelData.kind
                                      icon: modelData.icon; text: modelData.text
                                      fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.12) }
                    }
                }
            }
        }
    }

    // The day's tasks, virtualized; the empty note as its footer. In the
    // narrow layout the page scrolls instead and the list is as high as its
    // content.
    ListView {
        id: list
        objectName: "calendarSideList"
        anchors { left: parent.left; right: parent.right; top: head.bottom; topMargin: 16; bottom: parent.bottom }
        bottomMargin: 24
        interactive: root.scrolls
        clip: root.scrolls
        spacing: 6
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 200
        currentIndex: -1
        model: root.cal.dayTasks
        ScrollBar.vertical: ThemeScrollBar { visible: root.scrolls }

        delegate: Rectangle {
            id: row
            required property string taskId
            required property string title
            required property string time
            required property bool completed
            required property int priority
            required property string project
            readonly property color priorityColor: priority === 3 ? Theme.shade("red", 500)
                                                 : priority === 2 ? Theme.shade("orange", 500)
                                                 : priority === 1 ? Theme.shade("blue", 500) : Theme.shade("zinc", 400)
            objectName: "sideTask_" + taskId
            x: 24
            width: list.width - 48
            height: 40
            radius: Theme.radiusButton
            color: Theme.dark ? Theme.shade("zinc", 950) : "white"
            border.width: 1
            border.color: Theme.border
            Accessible.role: Accessible.ListItem
            Accessible.name: title + (time !== "" ? " (" + time + ")" : "")

            Rectangle {
                id: check
                objectName: "checkButton"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16; radius: 8
                color: row.completed ? Theme.shade("indigo", 500) : "transparent"
                border.width: row.completed ? 0 : 2
                border.color: row.priorityColor
                Accessible.role: Accessible.CheckBox
                Accessible.name: row.title
                Accessible.checkable: true
                Accessible.checked: row.completed
                Accessible.onToggleAction: root.cal.toggleTask(row.taskId)
                Accessible.onPressAction: root.cal.toggleTask(row.taskId)
                Icon { anchors.centerIn: parent; visible: row.completed; name: "check"; size: 12; color: "white" }
                MouseArea { anchors.fill: parent; anchors.margins: -3; cursorShape: Qt.PointingHandCursor
                            onClicked: root.cal.toggleTask(row.taskId) }
            }
            Row {
                anchors { left: check.right; leftMargin: 10; right: projectChip.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                spacing: 4
                Text {
                    width: Math.min(implicitWidth, parent.width - (sideTime.visible ? sideTime.implicitWidth + 4 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.title
                    elide: Text.ElideRight
                    property bool mayElide: true  // the user's words
                    font.family: Theme.fontFamily; font.pixelSize: 12
                    font.strikeout: row.completed
                    color: row.completed ? Theme.shade("zinc", 400) : Theme.strongText
                }
                Text {
                    id: sideTime
                    visible: row.time !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: "(" + row.time + ")"
                    font.family: Theme.fontFamily; font.pixelSize: 10
                    color: Theme.shade("zinc", 400)
                }
            }
            Rectangle {
                id: projectChip
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                visible: row.project !== ""
                // By the text's own width: a text filling the chip would size
                // the chip that sizes it.
                width: visible ? projectText.width + 10 : 0
                height: 18
                radius: 4
                color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
                Text { id: projectText; x: 5; width: Math.min(implicitWidth, 80)
                       anchors.verticalCenter: parent.verticalCenter
                       elide: Text.ElideRight; text: row.project
                       property bool mayElide: true
                       font.family: Theme.fontFamily; font.pixelSize: 9; color: Theme.mutedText }
            }
        }

        footer: Item {
            x: 24
            width: list.width - 48
            height: note.visible ? note.implicitHeight : 0
            Column {
                id: note
                objectName: "noTasksNote"
                visible: root.cal.dayTasks.count === 0
                width: parent.width
                topPadding: 24
                spacing: 8
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "schedule"; size: 32
                       color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 300) }
                Text { anchors.horizontalCenter: parent.horizontalCenter; width: parent.width
                       horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
                       text: I18n.strings.no_tasks_scheduled
                       font.family: Theme.fontFamily; font.pixelSize: 12; color: Theme.shade("zinc", 400) }
            }
        }
    }
}
