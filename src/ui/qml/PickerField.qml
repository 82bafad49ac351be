// A typed date or time field with the picker it opens: a small month grid for
// dates, a list of quarter hours for times. Typing still works; a text that
// is not a real date or time is marked and explained at the field, never
// committed, and undone when the field is left. The icon, or Down in the
// field, opens the picker. DateEntry and TimeEntry hold the rules.
import QtQuick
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
    readonly property alias dateEntry: dateEntry
    readonly property alias timeEntry: timeEntry
    // The picker's popup, read and built when first opened.
    readonly property var popup: pickerLoader.item ? pickerLoader.item.popup : null
    readonly property bool pickerOpen: popup !== null && popup.opened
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
            root.popup.finish()
    }

    function openPicker() {
        if (root.kind === "date")
            dateEntry.openGrid()
        if (!pickerLoader.item)
            pickerLoader.setSource(Qt.resolvedUrl("PickerPopup.qml"), { field: root })
        root.popup.open()
    }

    Rectangle {
        id: frame
        width: row.implicitWidth + (root.compact ? 12 : 14)
        height: root.compact ? 24 : 30
        radius: Theme.radiusSmall
        color: root.compact ? (input.activeFocus || hover.hovered ? (Theme.dark ? Theme.shade("zinc", 800, 0.6) : Theme.shade("zinc", 200, 0.6)) : "transparent")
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
                color: root.invalid ? Theme.shade("rose", 500) : iconMouse.containsMouse || root.pickerOpen ? Theme.shade("indigo", 500) : Theme.shade("zinc", 400)
                anchors.verticalCenter: parent.verticalCenter
                MouseArea {
                    id: iconMouse
                    anchors { fill: parent; margins: -4 }
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.pickerOpen ? root.popup.close() : root.openPicker()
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
    ThemeToolTip {
        objectName: "pickerMessage"
        visible: root.invalid && !root.pickerOpen
        text: root.entry.message
        below: !root.compact
        gap: 4
        delay: 0
        textColor: Theme.dark ? Theme.shade("rose", 400) : Theme.shade("rose", 600)
        color: Theme.dark ? Theme.shade("rose", 950) : Theme.shade("rose", 50)
        borderColor: Theme.shade("rose", 500, 0.4)
    }

    Loader { id: pickerLoader }
}
