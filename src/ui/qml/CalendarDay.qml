// Day mode: the all-day box (tasks without time) and the hour rows 08:00 to
// 20:00. Dropping a task on the box clears its time; on an hour row sets it.
import QtQuick
import Vantrel

Column {
    id: root
    required property var cal
    required property var ghost
    required property Item focusTarget
    property int allDayColumns: 1
    // Read once: each read of I18n.strings converts the whole catalogue.
    readonly property var strings: I18n.strings

    spacing: 12

    Rectangle {
        id: allDayBox
        objectName: "allDayBox"
        width: parent.width
        height: allDayColumn.implicitHeight + 24
        radius: 12
        color: allDayDrop.containsDrag ? Theme.shade("indigo", 500, 0.12) : (Theme.dark ? Theme.shade("zinc", 900, 0.4) : Theme.shade("zinc", 50))
        border.width: allDayDrop.containsDrag ? 2 : 1
        border.color: allDayDrop.containsDrag ? Theme.shade("indigo", 500) : Theme.border
        Accessible.role: Accessible.Grouping
        Accessible.name: root.strings.all_day

        DropArea {
            id: allDayDrop
            anchors.fill: parent
            onDropped: (drop) => {
                const id = root.ghost.taskIdOf(drop);
                drop.accept(Qt.MoveAction);
                Qt.callLater(() => root.cal.dropOnAllDay(id));
            }
        }

        Column {
            id: allDayColumn
            x: 12; y: 12
            width: parent.width - 24
            spacing: 8
            Text {
                text: root.strings.all_day.toUpperCase()
                font.family: Theme.fontFamily; font.pixelSize: 10; font.weight: Font.Bold; font.letterSpacing: 0.5
                color: Theme.mutedText
            }
            Text {
                visible: root.cal.allDay.length === 0
                text: root.strings.no_all_day_tasks
                font.family: Theme.fontFamily; font.pixelSize: 12; font.italic: true
                color: Theme.shade("zinc", 400)
            }
            Grid {
                visible: root.cal.allDay.length > 0
                width: parent.width
                columns: root.allDayColumns
                spacing: 8
                Repeater {
                    model: root.cal.allDay.length
                    CalendarTask {
                        id: allDayCard
                        required property int index
                        cal: root.cal
                        ghost: root.ghost
                        task: root.cal.allDay[index] ?? allDayCard.noTask
                        kind: "day"
                        width: (allDayColumn.width - (root.allDayColumns - 1) * 8) / root.allDayColumns
                    }
                }
            }
        }
    }

    Repeater {
        model: root.cal.hours
        Rectangle {
            id: hourRow
            required property string time
            required property var tasks
            readonly property int columns: Math.max(1, Math.min(3, tasks.length))
            objectName: "hour_" + time
            width: root.width
            height: Math.max(44, cards.implicitHeight + 16)
            radius: 8
            color: hourDrop.containsDrag ? Theme.shade("indigo", 500, 0.12) : "transparent"
            border.width: hourDrop.containsDrag ? 2 : 0
            border.color: Theme.shade("indigo", 500)
            Accessible.role: Accessible.Row
            Accessible.name: time

            Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.border }
            Text {
                x: 0; y: 12
                width: 48
                text: hourRow.time
                font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.Bold
                color: Theme.shade("indigo", 500)
            }
            DropArea {
                id: hourDrop
                anchors.fill: parent
                onDropped: (drop) => {
                    const id = root.ghost.taskIdOf(drop);
                    drop.accept(Qt.MoveAction);
                    const time = hourRow.time;
                    Qt.callLater(() => root.cal.dropOnHour(id, time));
                }
            }
            Text {
                visible: hourRow.tasks.length === 0
                x: 56; y: 13
                text: root.strings.free_slot
                font.family: Theme.fontFamily; font.pixelSize: 11; font.italic: true
                color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 300)
            }
            Grid {
                id: cards
                x: 56; y: 8
                width: parent.width - 56
                columns: hourRow.columns
                spacing: 8
                Repeater {
                    model: hourRow.tasks.length
                    CalendarTask {
                        id: hourCard
                        required property int index
                        cal: root.cal
                        ghost: root.ghost
                        task: hourRow.tasks[index] ?? hourCard.noTask
                        kind: "day"
                        width: (cards.width - (hourRow.columns - 1) * 8) / hourRow.columns
                    }
                }
            }
        }
    }
}
