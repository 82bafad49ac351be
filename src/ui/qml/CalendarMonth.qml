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
    readonly property real cellHeight: 104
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

    // The cells, and over them their chips: each cell has three places
    // (the chips model's rows cell * 3 .. cell * 3 + 2), laid out like the
    // cell's own head, so a new month only changes what the places show.
    Item {
        width: parent.width
        height: grid.height

        Grid {
            id: grid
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
                    chipCount: 3
                    width: root.cellWidth
                    height: root.cellHeight
                }
            }
        }

        // What is seen of the chips: one picture over the cells.
        CalendarChipPainter {
            id: chipPainter
            objectName: "chipPainter"
            anchors.fill: parent
            chips: root.cal.chips
            cellWidth: root.cellWidth
            draggedTaskId: root.cal.draggedTaskId
            fontFamily: Theme.fontFamily
            face: Theme.dark ? Theme.shade("zinc", 900) : "white"
            hoveredFace: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 50)
            border: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 200)
            focusBorder: Theme.shade("indigo", 500)
            dragBorder: Theme.shade("indigo", 400)
            titleColor: Theme.strongText
            doneColor: Theme.shade("zinc", 400)
            timeColor: Theme.mutedText
        }

        // The chips as items, where the picture shows them.
        Repeater {
            id: chipItems
            model: root.cal.chips
            CalendarChip {
                readonly property int cell: Math.floor(index / 3)
                cal: root.cal
                ghost: root.ghost
                painter: chipPainter
                // Cell margin 8, head 18, then a chip (18) every 21 px.
                x: (cell % 7) * (root.cellWidth + 6) + 8
                y: Math.floor(cell / 7) * (root.cellHeight + 6) + 29 + (index % 3) * 21
                width: root.cellWidth - 16
                height: 18
            }
        }

        // The title of the chip under the pointer: one tip for the month
        // rather than one for each chip.
        ThemeToolTip {
            objectName: "chipToolTip"
            readonly property Item chip: chipPainter.hoveredChip >= 0 ? chipItems.itemAt(chipPainter.hoveredChip) : null
            parent: chip ?? chipPainter
            delay: 600
            visible: chip !== null && !chip.dragged
            text: chip ? chip.title : ""
        }
    }
}
