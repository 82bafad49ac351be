// The parts of a typed task the form understood (date, time, recurrence,
// priority, project), marked over the text of `field`. Clicking a mark, or
// Ctrl+Backspace in the field with the cursor in or just after it, reads
// that part as plain words for this entry: the form's keepAsText(position).
// Place it inside the field; the field forwards Ctrl+Backspace with
// handleKey(event).
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Item {
    id: root
    required property TextInput field
    required property var form   // keepAsText(position), parts: [{start, length, kind}]
    anchors.fill: parent

    function handleKey(event) {
        if (event.key === Qt.Key_Backspace && (event.modifiers & Qt.ControlModifier)
                && root.form.keepAsText(root.field.cursorPosition))
            event.accepted = true;
    }

    Repeater {
        model: root.field.text.length > 0 ? root.form.parts : []
        delegate: AbstractButton {
            id: mark
            required property var modelData
            objectName: "parsedMark_" + modelData.kind
            // Follows the field's scrolling and editing.
            readonly property rect first: { root.field.cursorRectangle; root.field.text;
                                            return root.field.positionToRectangle(modelData.start) }
            readonly property rect last: { root.field.cursorRectangle; root.field.text;
                                           return root.field.positionToRectangle(modelData.start + modelData.length) }
            x: first.x
            y: first.y
            width: Math.max(2, last.x - first.x)
            height: first.height
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            onClicked: root.form.keepAsText(modelData.start)
            Accessible.name: root.field.text.substr(modelData.start, modelData.length)
            Accessible.description: I18n.more.quick_entry_keep_as_text ?? ""
            ThemeToolTip { visible: mark.hovered; delay: 600; text: I18n.more.quick_entry_keep_as_text ?? "" }
            background: Rectangle {
                radius: 3
                color: Theme.shade(mark.modelData.kind === "priority" ? "orange"
                                   : mark.modelData.kind === "project" ? "emerald" : "indigo",
                                   mark.modelData.kind === "priority" ? 500 : 400,
                                   mark.hovered ? 0.35 : 0.2)
            }
        }
    }
}
