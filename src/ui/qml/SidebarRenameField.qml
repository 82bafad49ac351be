// The in-place rename field of a project or a tag: focused with the current
// name; Enter or leaving the field commits, Escape abandons.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property string initialText
    signal committed(string text)
    signal cancelled()

    implicitHeight: 24
    radius: Theme.radiusSmall
    color: Theme.raised
    border.width: 1
    border.color: Theme.shade("indigo", 500)

    TextInput {
        id: input
        objectName: "renameField"
        anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
        verticalAlignment: TextInput.AlignVCenter
        text: root.initialText
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: Theme.text
        clip: true
        selectByMouse: true
        Component.onCompleted: { forceActiveFocus(); selectAll() }
        Accessible.role: Accessible.EditableText
        Accessible.name: I18n.more.a11y_rename ?? ""
        Keys.onReturnPressed: root.committed(text)
        Keys.onEnterPressed: root.committed(text)
        Keys.onEscapePressed: root.cancelled()
        onActiveFocusChanged: if (!activeFocus) root.committed(text)
    }
}
