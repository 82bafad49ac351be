// A day of the month grid ("cell") or of the week ("column"): border by
// selected day and today, the day's head with its task count, its tasks, and
// a drop target that moves a dragged task to this day.
import QtQuick
import Vantrel

Rectangle {
    id: root
    required property var cal
    required property var ghost
    required property Item focusTarget
    property string kind: "cell"      // "cell" or "column"
    required property string date
    required property int dayNumber
    required property string label
    required property string weekday
    required property bool empty
    required property bool filler
    required property bool today
    required property bool selected
    required property int count
    required property var tasks
    required property int more
    // Catalogue words, read once by the layout (each read of I18n.strings
    // converts the whole catalogue).
    property string moreWord
    property string freeWord
    // Chips of a month cell: the most it shows. The month draws them over
    // the cell (CalendarMonth); the cell keeps their room.
    property int chipCount: 3

    readonly property bool column: kind === "column"
    readonly property bool hovered: hover.hovered
    // The height the head and every task need.
    readonly property real contentHeight: inner.implicitHeight + 2 * inner.anchors.margins

    objectName: empty ? "emptyCell" : "day_" + date
    // The cells after the month's last day keep the grid's shape in the
    // model only.
    visible: !filler

    radius: column ? 16 : 12
    opacity: empty ? 0.4 : 1
    color: empty ? (Theme.dark ? Theme.shade("zinc", 900, 0.3) : Theme.shade("zinc", 50))
         : drop.containsDrag ? Theme.shade("indigo", 500, 0.12)
         : selected ? Theme.shade("indigo", 500, 0.06)
         : today ? Theme.shade("red", 400, 0.06)
         : hovered ? (Theme.dark ? Theme.shade("zinc", 900, 0.6) : Theme.shade("zinc", 50))
         : Theme.background
    border.width: selected || today || drop.containsDrag ? 2 : 1
    border.color: selected || drop.containsDrag ? Theme.shade("indigo", 500)
                : today ? Theme.shade("red", 400) : (Theme.dark ? Theme.shade("zinc", 800, 0.6) : Theme.shade("zinc", 100))

    Accessible.role: empty ? Accessible.NoRole : Accessible.Cell
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: if (!empty) cal.selectDay(date)

    HoverHandler { id: hover; enabled: !root.empty }
    MouseArea {
        anchors.fill: parent
        enabled: !root.empty
        onClicked: { root.cal.selectDay(root.date); root.focusTarget.forceActiveFocus() }
    }
    DropArea {
        id: drop
        anchors.fill: parent
        enabled: !root.empty
        onDropped: (drop) => {
            const id = root.ghost.taskIdOf(drop);
            drop.accept(Qt.MoveAction);
            const day = root.date;
            Qt.callLater(() => root.cal.dropOnDay(id, day));
        }
    }

    Column {
        id: inner
        visible: !root.empty
        anchors { fill: parent; margins: root.column ? 12 : 8 }
        spacing: root.column ? 8 : 3

        // Head
        Item {
            width: parent.width
            height: root.column ? 38 : 18
            Loader {
                active: root.column
                sourceComponent: Column {
                    Text {
                        text: root.weekday.toUpperCase()
                        font.family: Theme.fontFamily; font.pixelSize: 10; font.weight: Font.DemiBold
                        color: Theme.mutedText
                    }
                    Text {
                        text: root.dayNumber
                        font.family: Theme.fontFamily; font.pixelSize: 16; font.weight: Font.ExtraBold
                        color: root.today ? Theme.shade("red", 500) : Theme.strongText
                    }
                }
            }
            Text {
                visible: !root.column
                objectName: "dayNumber"
                anchors.verticalCenter: parent.verticalCenter
                text: root.dayNumber
                font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.Bold
                color: root.today ? Theme.shade("red", 500) : root.selected ? Theme.shade("indigo", 600) : Theme.text
            }
            Rectangle {
                objectName: "countBadge"
                visible: root.count > 0
                anchors { right: parent.right; top: parent.top; topMargin: root.column ? 2 : 1 }
                width: Math.max(16, badgeText.implicitWidth + 8)
                height: 16
                radius: 8
                color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
                Text { id: badgeText; anchors.centerIn: parent; text: root.count; color: Theme.mutedText
                       font.family: Theme.fontFamily; font.pixelSize: 9; font.weight: Font.Bold }
            }
        }

        // A week column has one card per task, updated in place for a new
        // week; a month cell leaves the room of its chips.
        Repeater {
            model: root.column ? root.tasks.length : 0
            CalendarTask {
                id: dayTask
                required property int index
                cal: root.cal
                ghost: root.ghost
                task: root.tasks[index] ?? dayTask.noTask
                kind: "week"
                width: parent ? parent.width : 0
            }
        }
        Item {
            visible: !root.column && root.count > 0
            width: 1
            height: Math.min(root.count, root.chipCount) * 21 - 3
        }

        Text {
            objectName: "moreLine"
            visible: root.more > 0
            text: "+" + root.more + " " + root.moreWord
            font.family: Theme.fontFamily; font.pixelSize: 9; font.weight: Font.DemiBold
            color: Theme.shade("indigo", 500)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // A week column without tasks.
        Loader {
            active: root.column && root.count === 0
            width: parent.width
            sourceComponent: Column {
                topPadding: 24
                spacing: 4
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "schedule"; size: 22
                       color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 200) }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: root.freeWord
                       font.family: Theme.fontFamily; font.pixelSize: 11; color: Theme.shade("zinc", 400) }
            }
        }
    }
}
