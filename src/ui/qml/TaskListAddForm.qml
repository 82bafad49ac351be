// The task list's add form: the text line with its detected date/time
// preview, the option controls and the add button. All rules live in
// AddTaskForm.
import QtQuick
import Vantrel

Rectangle {
    id: root
    required property var form     // AddTaskForm
    objectName: "addForm"
    implicitHeight: column.implicitHeight + 24
    radius: Theme.radiusCard
    color: Theme.dark ? Theme.shade("zinc", 900, 0.2) : Theme.shade("zinc", 100, 0.6)
    border.width: textField.activeFocus ? 2 : 1
    border.color: textField.activeFocus ? Theme.focusRing : Theme.border

    function focusText() { textField.forceActiveFocus(Qt.ShortcutFocusReason); }

    Column {
        id: column
        x: 14; y: 12
        width: parent.width - 28
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            Icon { name: "add"; size: 20; color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
            TextInput {
                id: textField
                objectName: "addTaskText"
                activeFocusOnTab: true
                width: parent.width - 30
                height: 28
                verticalAlignment: TextInput.AlignVCenter
                text: root.form.text
                onTextEdited: root.form.text = text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.strongText
                clip: true
                selectByMouse: true
                Keys.onReturnPressed: root.form.submit()
                Keys.onEnterPressed: root.form.submit()
                Keys.onPressed: (event) => marks.handleKey(event)
                Accessible.role: Accessible.EditableText
                Accessible.name: I18n.strings.add_task_placeholder ?? ""
                ParsedTextMarks { id: marks; field: textField; form: root.form }
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: !textField.text
                    text: I18n.strings.add_task_placeholder
                    font.family: textField.font.family
                    font.pixelSize: textField.font.pixelSize
                    // A narrow list shrinks the example rather than cutting it.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 11
                    color: Theme.shade("zinc", 400)
                }
            }
        }

        Rectangle {
            objectName: "preview"
            visible: root.form.hasPreview
            width: previewRow.implicitWidth + 16
            height: 24
            radius: 12
            color: Theme.dark ? Theme.shade("indigo", 950, 0.4) : Theme.shade("indigo", 50)
            Row {
                id: previewRow
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "add"; size: 12; rotation: 45; color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
                Text { text: I18n.strings.detected; font.family: Theme.fontFamily; font.pixelSize: 11
                       color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
                TaskRowChip { objectName: "previewDate"; visible: root.form.previewDate !== ""; icon: "event"
                              text: root.form.previewDate; fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.12) }
                TaskRowChip { objectName: "previewTime"; visible: root.form.previewTime !== ""; icon: "schedule"
                              text: root.form.previewTime; fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.12) }
                Repeater {
                    model: root.form.previewChips
                    TaskRowChip { required property var modelData; objectName: "preview_" + modelData.kind; icon: modelData.icon
                                  text: modelData.text; fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.12) }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.border }

        // The option controls, wrapping as needed, with the add button at the
        // right end of their first line.
        Item {
            width: parent.width
            height: Math.max(options.height, addButton.height)

            Flow {
                id: options
                anchors { left: parent.left; right: addButton.left; rightMargin: 12 }
                spacing: 8

                PickerField {
                    objectName: "dateField"
                    kind: "date"
                    value: root.form.date
                    onCommitted: (v) => root.form.date = v
                    onInvalidChanged: root.form.setEntryUnfinished(objectName, invalid)
                }
                PickerField {
                    objectName: "timeField"
                    kind: "time"
                    value: root.form.time
                    onCommitted: (v) => root.form.time = v
                    onInvalidChanged: root.form.setEntryUnfinished(objectName, invalid)
                }
                ThemeComboBox {
                    objectName: "priorityChoice"
                    label: I18n.strings.priority ?? ""
                    icon: "flag"
                    // What the text says where nothing was picked.
                    readonly property int shown: root.form.priority || root.form.parsedPriority
                    iconColor: shown === 3 ? Theme.shade("red", 500) : shown === 2 ? Theme.shade("orange", 500)
                             : shown === 1 ? Theme.shade("blue", 500) : Theme.shade("zinc", 400)
                    choices: [{ value: 0, text: I18n.strings.no_priority }, { value: 1, text: I18n.strings.priority_low },
                              { value: 2, text: I18n.strings.priority_medium }, { value: 3, text: I18n.strings.priority_high }]
                    value: shown
                    onChosen: (v) => root.form.priority = v
                }
                ThemeComboBox {
                    objectName: "projectChoice"
                    label: I18n.strings.project ?? ""
                    visible: root.form.showProjectField
                    userTexts: true
                    width: Math.min(implicitWidth, 200)
                    icon: "folder"
                    choices: root.form.projectChoices.map(c => ({ value: c.id, text: c.name }))
                    value: root.form.project || root.form.parsedProject
                    onChosen: (v) => root.form.project = v
                }
                ThemeComboBox {
                    objectName: "recurrenceChoice"
                    label: I18n.strings.recurrence ?? ""
                    icon: "repeat"
                    choices: [{ value: "none", text: I18n.strings.recurrence_none }, { value: "daily", text: I18n.strings.recurrence_daily },
                              { value: "weekly", text: I18n.strings.recurrence_weekly }, { value: "monthly", text: I18n.strings.recurrence_monthly },
                              { value: "weekdays", text: I18n.strings.recurrence_weekdays }, { value: "custom", text: I18n.strings.recurrence_custom }]
                    value: root.form.recurrence !== "none" ? root.form.recurrence : root.form.parsedRecurrence
                    onChosen: (v) => root.form.recurrence = v
                }
                Row {
                    visible: root.form.recurrence === "custom"
                    spacing: 6
                    height: 30
                    Text { text: I18n.strings.repeat_every; font.family: Theme.fontFamily; font.pixelSize: 12; color: Theme.mutedText
                           anchors.verticalCenter: parent.verticalCenter }
                    TaskListField {
                        objectName: "intervalField"
                        accessibleName: I18n.strings.repeat_every ?? ""
                        width: 52
                        value: String(root.form.interval)
                        validator: IntValidator { bottom: 0 }
                        onCommitted: (v) => root.form.setIntervalText(v)
                    }
                    Text { text: I18n.strings.days; font.family: Theme.fontFamily; font.pixelSize: 12; color: Theme.mutedText
                           anchors.verticalCenter: parent.verticalCenter }
                }
                Row {
                    visible: root.form.recurrence !== "none"
                    spacing: 6
                    height: 30
                    Text { text: I18n.strings.repeat_until; font.family: Theme.fontFamily; font.pixelSize: 12; color: Theme.mutedText
                           anchors.verticalCenter: parent.verticalCenter }
                    PickerField {
                        objectName: "untilField"
                        kind: "date"
                        value: root.form.until
                        onCommitted: (v) => root.form.until = v
                        onInvalidChanged: root.form.setEntryUnfinished(objectName, invalid)
                    }
                }
                ThemeComboBox {
                    objectName: "reminderChoice"
                    icon: "notifications"
                    choices: [{ value: "", text: I18n.strings.reminders }, { value: "0", text: I18n.strings.reminder_exact },
                              { value: "5", text: I18n.strings.reminder_5m }, { value: "30", text: I18n.strings.reminder_30m },
                              { value: "60", text: I18n.strings.reminder_1h }, { value: "1440", text: I18n.strings.reminder_1d }]
                    value: root.form.reminder
                    onChosen: (v) => root.form.reminder = v
                }
            }

            ThemeTextButton {
                id: addButton
                objectName: "addButton"
                anchors { right: parent.right; top: parent.top }
                text: I18n.strings.add
                height: 30
                blocked: !root.form.canSubmit
                onClicked: root.form.submit()
            }
        }
    }
}
