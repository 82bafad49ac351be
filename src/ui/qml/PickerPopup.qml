// The picker a PickerField opens: a small month grid for dates, a list of
// quarter hours for times. Read and built when a field first opens it.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Item {
    id: host
    required property Item field
    readonly property alias popup: popup

    Popup {
        id: popup
        objectName: "pickerPopup"
        y: field.height + 4
        margins: 4                       // stays inside the window
        padding: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        // A choice or Escape hands the keys back to the field.
        property bool refocus: false
        onOpened: {
            refocus = false
            if (field.kind === "time") {
                timeList.positionViewAtIndex(timeList.currentIndex, ListView.Center)
                timeList.forceActiveFocus()
            } else {
                grid.forceActiveFocus()
            }
        }
        onClosed: if (refocus) field.input.forceActiveFocus()
        function finish() { refocus = true; close() }

        background: Rectangle {
            radius: 10
            color: Theme.dark ? Theme.shade("zinc", 900) : "white"
            border.width: 1
            border.color: Theme.border
        }

        contentItem: Item {
            implicitWidth: field.kind === "time" ? timeList.width : grid.width + 8 + shortcuts.width
            implicitHeight: field.kind === "time" ? timeList.height : 22 + 2 + 14 + 2 + grid.height

            Row {
                id: dateBox
                visible: field.kind === "date"
                spacing: 8

                Column {
                    spacing: 2
                    Item {
                        width: grid.width
                        height: 22
                        ThemeIconButton { objectName: "pickerPrevMonth"; iconName: "chevron_left"; iconSize: 16; width: 22; height: 22
                                      accessibleName: I18n.strings.prev_month ?? ""
                                      onClicked: field.dateEntry.moveMonths(-1) }
                        Text {
                            objectName: "pickerTitle"
                            anchors.centerIn: parent
                            text: field.dateEntry.title
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.strongText
                        }
                        ThemeIconButton { objectName: "pickerNextMonth"; iconName: "chevron_right"; iconSize: 16; width: 22; height: 22
                                      anchors.right: parent.right
                                      accessibleName: I18n.strings.next_month ?? ""
                                      onClicked: field.dateEntry.moveMonths(1) }
                    }
                    Row {
                        Repeater {
                            model: field.dateEntry.weekdays
                            Text {
                                width: 26
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData
                                font.family: Theme.fontFamily
                                font.pixelSize: 9
                                color: Theme.mutedText
                            }
                        }
                    }
                    Grid {
                        id: grid
                        objectName: "pickerGrid"
                        columns: 7
                        // Sized up front so the popup has its full size when it opens.
                        width: 7 * 26
                        height: Math.ceil(field.dateEntry.cells.length / 7) * 20
                        focus: true
                        Accessible.role: Accessible.Table
                        Accessible.name: field.dateEntry.title
                        Repeater {
                            model: field.dateEntry.cells
                            Rectangle {
                                objectName: modelData.date !== "" ? "pickerDay-" + modelData.date : ""
                                width: 26
                                height: 20
                                radius: 4
                                visible: modelData.date !== ""
                                color: modelData.selected ? Theme.shade("indigo", 600)
                                     : (modelData.cursor && grid.activeFocus) || dayMouse.containsMouse ? (Theme.dark ? Theme.shade("indigo", 950) : Theme.shade("indigo", 100))
                                     : "transparent"
                                border.width: modelData.today || (modelData.cursor && grid.activeFocus) ? 1 : 0
                                border.color: modelData.today ? Theme.shade("red", 400) : Theme.shade("indigo", 500)
                                Accessible.role: Accessible.Cell
                                Accessible.name: modelData.date
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.day
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 11
                                    font.weight: modelData.today ? Font.Bold : Font.Normal
                                    color: modelData.selected ? "white" : Theme.text
                                }
                                MouseArea {
                                    id: dayMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: field.choose(modelData.date)
                                }
                            }
                        }
                        // Escape belongs to the picker, not to the window's shortcut.
                        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
                        Keys.onPressed: (event) => {
                            switch (event.key) {
                            case Qt.Key_Left: field.dateEntry.moveCursor(-1); break
                            case Qt.Key_Right: field.dateEntry.moveCursor(1); break
                            case Qt.Key_Up: field.dateEntry.moveCursor(-7); break
                            case Qt.Key_Down: field.dateEntry.moveCursor(7); break
                            case Qt.Key_PageUp: field.dateEntry.moveMonths(-1); break
                            case Qt.Key_PageDown: field.dateEntry.moveMonths(1); break
                            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                                if (field.dateEntry.pickCursor()) popup.finish(); break
                            case Qt.Key_T: if (field.dateEntry.pickToday()) popup.finish(); break
                            case Qt.Key_Delete: case Qt.Key_Backspace: field.dateEntry.clear(); popup.finish(); break
                            case Qt.Key_Escape: popup.finish(); break
                            default: return
                            }
                            event.accepted = true
                        }
                    }
                }

                Column {
                    id: shortcuts
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    ThemeTextButton { objectName: "pickerToday"; outlined: true; height: 26; text: I18n.strings.today ?? ""
                                  width: Math.max(implicitWidth, 80); onClicked: if (field.dateEntry.pickToday()) popup.finish() }
                    ThemeTextButton { objectName: "pickerTomorrow"; outlined: true; height: 26; text: I18n.strings.tomorrow ?? ""
                                  width: Math.max(implicitWidth, 80); onClicked: if (field.dateEntry.pickTomorrow()) popup.finish() }
                    ThemeTextButton { objectName: "pickerClear"; outlined: true; height: 26; text: I18n.strings.clear ?? ""
                                  width: Math.max(implicitWidth, 80); onClicked: { field.dateEntry.clear(); popup.finish() } }
                }
            }

            ListView {
                id: timeList
                objectName: "pickerTimes"
                visible: field.kind === "time"
                width: 64
                height: 150
                clip: true
                model: field.kind === "time" ? field.timeEntry.times : []
                currentIndex: field.timeEntry.currentIndex
                highlightMoveDuration: 0
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                delegate: Rectangle {
                    objectName: "pickerTime-" + modelData
                    width: timeList.width
                    height: 22
                    radius: 4
                    color: ListView.isCurrentItem ? Theme.shade("indigo", 600)
                         : timeMouse.containsMouse ? (Theme.dark ? Theme.shade("indigo", 950) : Theme.shade("indigo", 100)) : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: parent.ListView.isCurrentItem ? "white" : Theme.text
                    }
                    MouseArea {
                        id: timeMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: field.choose(modelData)
                    }
                }
                Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                        if (field.timeEntry.pick(field.timeEntry.times[currentIndex])) popup.finish(); break
                    case Qt.Key_Delete: case Qt.Key_Backspace: field.timeEntry.clear(); popup.finish(); break
                    case Qt.Key_Escape: popup.finish(); break
                    default: return
                    }
                    event.accepted = true
                }
            }
        }
    }
}
