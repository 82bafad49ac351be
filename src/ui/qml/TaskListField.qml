// A small text field of the add form and the detail panel (dates, times,
// numbers). It reports its text when the user leaves it or presses Enter;
// an incomplete entry counts as empty.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property string icon
    property string placeholder
    property string value
    property string accessibleName: placeholder
    property alias validator: input.validator
    property alias horizontalAlignment: input.horizontalAlignment
    readonly property alias input: input
    signal committed(string value)
    signal edited(string text)
    signal returnPressed()

    implicitWidth: 100
    height: 30
    radius: Theme.radiusSmall
    color: Theme.raised
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Theme.focusRing : Theme.border

    Row {
        anchors { fill: parent; leftMargin: 8; rightMargin: 6 }
        spacing: 4
        Icon { visible: root.icon !== ""; name: root.icon; size: 14; color: Theme.shade("zinc", 400)
               anchors.verticalCenter: parent.verticalCenter }
        TextInput {
            id: input
            activeFocusOnTab: true
            width: parent.width - (root.icon !== "" ? 18 : 0)
            height: parent.height
            verticalAlignment: TextInput.AlignVCenter
            text: root.value
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Theme.text
            clip: true
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: root.accessibleName
            function report() {
                // An unfinished date or time counts as no value.
                const v = input.validator && !input.acceptableInput ? "" : input.text
                root.committed(v)
                input.text = Qt.binding(() => root.value)
            }
            onEditingFinished: report()
            onTextEdited: root.edited(text)
            Keys.onReturnPressed: (event) => { event.accepted = false; root.returnPressed() }
            Keys.onEnterPressed: (event) => { event.accepted = false; root.returnPressed() }
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: !input.activeFocus && root.value === "" && root.placeholder !== ""
                text: root.placeholder
                font: input.font
                color: Theme.shade("zinc", 400)
            }
        }
    }
}
