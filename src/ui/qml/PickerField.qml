// A typed date or time field with the picker it opens: a small month grid for
// dates, a list of quarter hours for times. Typing still works; a text that
// is not a real date or time is marked and explained at the field, never
// committed, and undone when the field is left. The icon, or Down in the
// field, opens the picker. DateEntry and TimeEntry hold the rules.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

FocusScope {
    id: root
    property string kind: "date"          // "date" or "time"
    property string value                 // the form's stored value
    property bool compact: false          // the quick-add window's borderless look
    property int fieldWidth: kind === "time" ? 44 : 80
    readonly property var entry: kind === "time" ? timeEntry : dateEntry
    readonly property bool invalid: entry.invalid
    readonly property alias input: input
    readonly property alias popup: popup
    signal committed(string value)
    signal returnPressed()

    implicitWidth: frame.width
    implicitHeight: frame.height
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true

    DateEntry {
        id: dateEntry
        store: Store
        value: root.kind === "date" ? root.value : ""
        onCommitted: (v) => root.committed(v)
    }
    TimeEntry {
        id: timeEntry
        store: Store
        value: root.kind === "time" ? root.value : ""
        onCommitted: (v) => root.committed(v)
    }

    // A click in the picker. Runs here: a pick rebuilds the grid's cells,
    // and with them the delegate that was clicked.
    function choose(value) {
        if (root.entry.pick(value))
            popup.finish()
    }

    function openPicker() {
        if (root.kind === "date")
            dateEntry.openGrid()
        popup.open()
    }

    Rectangle {
        id: frame
        width: row.implicitWidth + (root.compact ? 12 : 14)
        height: root.compact ? 24 : 30
        radius: Theme.radiusSmall
        color: root.compact ? (input.activeFocus || hover.hovered ? Theme.pick(Theme.shade("zinc", 200, 0.6), Theme.shade("zinc", 800, 0.6)) : "transparent")
                            : Theme.raised
        // The focus ring is the border drawn wider; a refused entry keeps its
        // colour.
        border.width: input.activeFocus ? 2 : root.invalid ? 1 : (root.compact ? 0 : 1)
        border.color: root.invalid ? Theme.shade("rose", 500) : input.activeFocus ? Theme.focusRing : Theme.border
        HoverHandler { id: hover }

        Row {
            id: row
            anchors { left: parent.left; leftMargin: root.compact ? 6 : 8; verticalCenter: parent.verticalCenter }
            spacing: 4

            // Opens the picker.
            Icon {
                objectName: "pickerButton"
                name: root.kind === "time" ? "schedule" : "event"
                size: root.compact ? 13 : 14
                color: root.invalid ? Theme.shade("rose", 500) : iconMouse.containsMouse || popup.opened ? Theme.shade("indigo", 500) : Theme.shade("zinc", 400)
                anchors.verticalCenter: parent.verticalCenter
                MouseArea {
                    id: iconMouse
                    anchors { fill: parent; margins: -4 }
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: popup.opened ? popup.close() : root.openPicker()
                }
            }

            TextInput {
                id: input
                objectName: "pickerInput"
                // Never narrower than its placeholder.
                width: Math.max(root.fieldWidth, placeholderText.implicitWidth)
                height: frame.height
                focus: true
                verticalAlignment: TextInput.AlignVCenter
                text: root.entry.text
                font.family: Theme.fontFamily
                font.pixelSize: root.compact ? 11 : 12
                color: root.invalid ? Theme.shade("rose", 600) : Theme.text
                clip: true
                selectByMouse: true
                maximumLength: root.kind === "time" ? 5 : 10
                Accessible.role: Accessible.EditableText
                Accessible.name: root.kind === "time" ? (I18n.strings.time ?? "") : (I18n.strings.due_date ?? "")
                Accessible.description: root.entry.message
                onTextEdited: root.entry.edit(text)
                onEditingFinished: root.entry.leave()
                Keys.onDownPressed: root.openPicker()
                Keys.onReturnPressed: (event) => { event.accepted = false; root.returnPressed() }
                Keys.onEnterPressed: (event) => { event.accepted = false; root.returnPressed() }

                Text {
                    id: placeholderText
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: !input.activeFocus && input.text === ""
                    text: root.kind === "time" ? "HH:MM" : "YYYY-MM-DD"
                    font: input.font
                    color: Theme.shade("zinc", 400)
                }
            }
        }
    }

    // Why the typed text is refused, right where it is typed. A popup, so
    // that no clipping row or window edge hides it.
    ToolTip {
        objectName: "pickerMessage"
        visible: root.invalid && !popup.opened
        text: root.entry.message
        y: root.compact ? -implicitHeight - 4 : frame.height + 4
        margins: 4
        delay: 0
        timeout: -1
        closePolicy: Popup.NoAutoClose
        font.family: Theme.fontFamily
        font.pixelSize: 11
        palette.toolTipText: Theme.pick(Theme.shade("rose", 600), Theme.shade("rose", 400))
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.pick(Theme.shade("rose", 50), Theme.shade("rose", 950))
            border.width: 1
            border.color: Theme.shade("rose", 500, 0.4)
        }
    }

    Popup {
        id: popup
        objectName: "pickerPopup"
        y: frame.height + 4
        margins: 4                       // stays inside the window
        padding: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        // A choice or Escape hands the keys back to the field.
        property bool refocus: false
        onOpened: {
            refocus = false
            if (root.kind === "time") {
                timeList.positionViewAtIndex(timeList.currentIndex, ListView.Center)
                timeList.forceActiveFocus()
            } else {
                grid.forceActiveFocus()
            }
        }
        onClosed: if (refocus) input.forceActiveFocus()
        function finish() { refocus = true; close() }

        background: Rectangle {
            radius: 10
            color: Theme.pick("white", Theme.shade("zinc", 900))
            border.width: 1
            border.color: Theme.border
        }

        contentItem: Item {
            implicitWidth: root.kind === "time" ? timeList.width : grid.width + 8 + shortcuts.width
            implicitHeight: root.kind === "time" ? timeList.height : 22 + 2 + 14 + 2 + grid.height

            Row {
                id: dateBox
                visible: root.kind === "date"
                spacing: 8

                Column {
                    spacing: 2
                    Item {
                        width: grid.width
                        height: 22
                        VIconButton { objectName: "pickerPrevMonth"; icon: "chevron_left"; iconSize: 16; width: 22; height: 22
                                      accessibleName: I18n.strings.prev_month ?? ""
                                      onClicked: dateEntry.moveMonths(-1) }
                        Text {
                            objectName: "pickerTitle"
                            anchors.centerIn: parent
                            text: dateEntry.title
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.strongText
                        }
                        VIconButton { objectName: "pickerNextMonth"; icon: "chevron_right"; iconSize: 16; width: 22; height: 22
                                      anchors.right: parent.right
                                      accessibleName: I18n.strings.next_month ?? ""
                                      onClicked: dateEntry.moveMonths(1) }
                    }
                    Row {
                        Repeater {
                            model: dateEntry.weekdays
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
                        height: Math.ceil(dateEntry.cells.length / 7) * 20
                        focus: true
                        Accessible.role: Accessible.Table
                        Accessible.name: dateEntry.title
                        Repeater {
                            model: dateEntry.cells
                            Rectangle {
                                objectName: modelData.date !== "" ? "pickerDay-" + modelData.date : ""
                                width: 26
                                height: 20
                                radius: 4
                                visible: modelData.date !== ""
                                color: modelData.selected ? Theme.shade("indigo", 600)
                                     : (modelData.cursor && grid.activeFocus) || dayMouse.containsMouse ? Theme.pick(Theme.shade("indigo", 100), Theme.shade("indigo", 950))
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
                                    onClicked: root.choose(modelData.date)
                                }
                            }
                        }
                        // Escape belongs to the picker, not to the window's shortcut.
                        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
                        Keys.onPressed: (event) => {
                            switch (event.key) {
                            case Qt.Key_Left: dateEntry.moveCursor(-1); break
                            case Qt.Key_Right: dateEntry.moveCursor(1); break
                            case Qt.Key_Up: dateEntry.moveCursor(-7); break
                            case Qt.Key_Down: dateEntry.moveCursor(7); break
                            case Qt.Key_PageUp: dateEntry.moveMonths(-1); break
                            case Qt.Key_PageDown: dateEntry.moveMonths(1); break
                            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                                if (dateEntry.pickCursor()) popup.finish(); break
                            case Qt.Key_T: if (dateEntry.pickToday()) popup.finish(); break
                            case Qt.Key_Delete: case Qt.Key_Backspace: dateEntry.clear(); popup.finish(); break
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
                    VTextButton { objectName: "pickerToday"; outlined: true; height: 26; text: I18n.strings.today ?? ""
                                  width: Math.max(implicitWidth, 80); onClicked: if (dateEntry.pickToday()) popup.finish() }
                    VTextButton { objectName: "pickerTomorrow"; outlined: true; height: 26; text: I18n.strings.tomorrow ?? ""
                                  width: Math.max(implicitWidth, 80); onClicked: if (dateEntry.pickTomorrow()) popup.finish() }
                    VTextButton { objectName: "pickerClear"; outlined: true; height: 26; text: I18n.strings.clear ?? ""
                                  width: Math.max(implicitWidth, 80); onClicked: { dateEntry.clear(); popup.finish() } }
                }
            }

            ListView {
                id: timeList
                objectName: "pickerTimes"
                visible: root.kind === "time"
                width: 64
                height: 150
                clip: true
                model: root.kind === "time" ? timeEntry.times : []
                currentIndex: timeEntry.currentIndex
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
                         : timeMouse.containsMouse ? Theme.pick(Theme.shade("indigo", 100), Theme.shade("indigo", 950)) : "transparent"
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
                        onClicked: root.choose(modelData)
                    }
                }
                Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                        if (timeEntry.pick(timeEntry.times[currentIndex])) popup.finish(); break
                    case Qt.Key_Delete: case Qt.Key_Backspace: timeEntry.clear(); popup.finish(); break
                    case Qt.Key_Escape: popup.finish(); break
                    default: return
                    }
                    event.accepted = true
                }
            }
        }
    }
}
