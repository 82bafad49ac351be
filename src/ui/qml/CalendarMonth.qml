// Month mode: weekday names, the leading empty cells and one cell per day
// with its first three tasks and "+N more". A click selects the day; a task
// dropped on a cell moves to that day and keeps its time.
import QtQuick
import Vantrel

Column {
    id: root
    required property var cal
    required property var ghost
    required property Item focusTarget
    readonly property real cellWidth: (width - 6 * 6) / 7
    readonly property string moreWord: I18n.strings.more

    spacing: 6

    Row {
        spacing: 6
        Repeater {
            model: root.cal.weekdayNames
            Text {
                required property string modelData
                width: root.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData.toUpperCase()
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 0.5
                color: Theme.shade("zinc", 400)
            }
        }
    }

    Grid {
        objectName: "monthGrid"
        columns: 7
        spacing: 6
        Repeater {
            model: root.cal.days
            CalendarDayBox {
                cal: root.cal
                ghost: root.ghost
                focusTarget: root.focusTarget
                moreWord: root.moreWord
                width: root.cellWidth
                height: 104
            }
        }
    }
}
