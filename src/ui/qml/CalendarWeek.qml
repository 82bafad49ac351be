// Week mode: the seven days from Monday, side by side from 768 px on and one
// below the other in narrower windows.
import QtQuick
import Vantrel

Item {
    id: root
    required property var cal
    required property var ghost
    required property Item focusTarget
    property bool columns: true
    readonly property string freeWord: I18n.strings.free

    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        objectName: "weekGrid"
        width: parent.width
        columns: root.columns ? 7 : 1
        spacing: 12
        Repeater {
            model: root.cal.days
            CalendarDayBox {
                id: box
                cal: root.cal
                ghost: root.ghost
                focusTarget: root.focusTarget
                kind: "column"
                freeWord: root.freeWord
                width: root.columns ? (grid.width - 6 * 12) / 7 : grid.width
                height: Math.max(300, contentHeight)
            }
        }
    }
}
