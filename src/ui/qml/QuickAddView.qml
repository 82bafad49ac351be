// The whole quick-add window: a rounded card with the title row (the window's
// drag handle), the text field, the preview of the date and time found in the
// text, the option fields and the save button. Enter or the save button
// saves; Escape or the close button empties the form and hides the window.
// The text field takes the keyboard focus every time the window is shown.
import QtQuick
import Vantrel

Item {
    id: root
    objectName: "quickAddView"
    property alias controller: controller
    property alias textField: textField

    QuickAddController {
        id: controller
        store: Store
        host: Host
    }

    readonly property bool windowShown: Window.visibility !== Window.Hidden
    onWindowShownChanged: if (windowShown) textField.forceActiveFocus()
    Component.onCompleted: textField.forceActiveFocus()

    // The controller's {value, key} options as a choice's {value, text}.
    function keyed(options) {
        return options.map(o => ({ value: o.value, text: I18n.strings[o.key] ?? o.key }));
    }

    Shortcut {
        sequence: "Escape"
        context: Qt.WindowShortcut
        onActivated: controller.close()
    }

    Rectangle {
        id: card
        objectName: "quickAddCard"
        anchors.fill: parent
        radius: Theme.radiusCard
        color: Theme.dark ? Theme.shade("zinc", 950, 0.95) : Theme.shade("zinc", 50, 0.95)
        border.width: 1
        border.color: Theme.border

        Item {
            id: titleRow
            objectName: "quickAddTitleRow"
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            height: 20

            // Pressing anywhere on the row but the close button moves the window.
            MouseArea {
                anchors.fill: parent
                onPressed: if (root.Window.window) root.Window.window.startSystemMove()
            }

            Text {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: (I18n.strings.quick_add_title ?? "").toUpperCase()
                color: Theme.shade("zinc", 400)
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 1
            }

            ThemeIconButton {
                objectName: "quickAddClose"
                iconName: "close"
                accessibleName: I18n.more.a11y_close ?? ""
                iconSize: 14
                width: 22
                height: 22
                iconColor: Theme.shade("zinc", 400)
                hoverIconColor: Theme.text
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                onClicked: controller.close()
            }
        }

        // The text field, centred in the space between the title row and the
        // preview line.
        Item {
            id: textArea
            anchors { left: parent.left; right: parent.right; top: titleRow.bottom; bottom: previewLine.top
                      leftMargin: 16; rightMargin: 16 }

            // Beside the field, which clips its text.
            FocusRing { target: textField; gap: 6 }

            TextInput {
                id: textField
                objectName: "quickAddText"
                activeFocusOnTab: true
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                text: controller.text
                onTextEdited: controller.text = text
                color: Theme.strongText
                selectionColor: Theme.shade("indigo", 500, 0.4)
                selectedTextColor: Theme.strongText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                clip: true
                onAccepted: controller.submit()
                Keys.onPressed: (event) => marks.handleKey(event)
                Accessible.role: Accessible.EditableText
                Accessible.name: I18n.strings.quick_add_placeholder ?? ""
                ParsedTextMarks { id: marks; field: textField; form: controller }

                Text {
                    anchors.fill: parent
                    visible: textField.text === ""
                    text: I18n.strings.quick_add_placeholder ?? ""
                    color: Theme.shade("zinc", 400)
                    font: textField.font
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            id: previewLine
            anchors { left: parent.left; right: parent.right; bottom: bottomBar.top; leftMargin: 16; rightMargin: 16; bottomMargin: 6 }
            height: 18

            Rectangle {
                objectName: "quickAddPreview"
                visible: controller.hasPreview
                height: 18
                width: previewRow.implicitWidth + 12
                radius: 9
                color: Theme.dark ? Theme.shade("indigo", 950, 0.6) : Theme.shade("indigo", 50)
                anchors.verticalCenter: parent.verticalCenter

                Row {
                    id: previewRow
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.strings.detected ?? ""
                        color: Theme.shade("indigo", 400)
                        font.family: Theme.fontFamily
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                    }
                    PreviewChip {
                        objectName: "quickAddPreviewDate"
                        visible: controller.previewDate !== ""
                        icon: "event"
                        label: controller.previewDate
                    }
                    PreviewChip {
                        objectName: "quickAddPreviewTime"
                        visible: controller.previewTime !== ""
                        icon: "schedule"
                        label: controller.previewTime
                    }
                    Repeater {
                        model: controller.previewChips
                        PreviewChip {
                            required property var modelData
                            objectName: "quickAddPreview_" + modelData.kind
                            icon: modelData.icon
                            label: modelData.text
                        }
                    }
                }
            }
        }

        Item {
            id: bottomBar
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 16; rightMargin: 16; bottomMargin: 12 }
            // One line of options, or two where a language's labels need them;
            // the text field above gives up the room.
            height: controlsRow.height + 14

            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 1
                color: Theme.border
            }

            Item {
                id: controls
                anchors { left: parent.left; right: saveButton.left; rightMargin: 8; top: parent.top; topMargin: 9; bottom: parent.bottom }

                Flow {
                    id: controlsRow
                    width: parent.width
                    spacing: 6

                    PickerField {
                        objectName: "quickAddDate"
                        kind: "date"
                        compact: true
                        fieldWidth: 68
                        value: controller.date
                        onCommitted: (v) => controller.date = v
                        onInvalidChanged: controller.setEntryUnfinished(objectName, invalid)
                    }
                    PickerField {
                        objectName: "quickAddTime"
                        kind: "time"
                        compact: true
                        fieldWidth: 34
                        value: controller.time
                        onCommitted: (v) => controller.time = v
                        onInvalidChanged: controller.setEntryUnfinished(objectName, invalid)
                    }
                    ThemeComboBox {
                        objectName: "quickAddPriority"
                        label: I18n.strings.priority ?? ""
                        icon: "flag"
                        iconColor: controller.priorityColor
                        compact: true
                        choices: root.keyed(controller.priorityOptions)
                        value: controller.priority || controller.parsedPriority
                        onChosen: (v) => controller.priority = v
                    }
                    ThemeComboBox {
                        objectName: "quickAddProject"
                        label: I18n.strings.project ?? ""
                        icon: "folder"
                        compact: true
                        userTexts: true
                        choices: controller.projectOptions.map(o => ({ value: o.value, text: o.name }))
                        value: controller.project || controller.parsedProject
                        onChosen: (v) => controller.project = v
                    }
                    ThemeComboBox {
                        objectName: "quickAddRecurrence"
                        label: I18n.strings.recurrence ?? ""
                        icon: "repeat"
                        compact: true
                        choices: root.keyed(controller.recurrenceOptions)
                        value: controller.recurrence !== "none" ? controller.recurrence : controller.parsedRecurrence
                        onChosen: (v) => controller.recurrence = v
                    }
                    Row {
                        objectName: "quickAddInterval"
                        visible: controller.showInterval
                        height: 24
                        spacing: 4
                        QuickAddLabel { text: I18n.strings.repeat_every ?? "" }
                        QuickAddField {
                            objectName: "quickAddIntervalField"
                            accessibleName: I18n.strings.repeat_every ?? ""
                            value: String(controller.interval)
                            fieldWidth: 24
                            validator: IntValidator { bottom: 0; top: 9999 }
                            onEdited: (text) => controller.setIntervalText(text)
                        }
                        QuickAddLabel { text: I18n.strings.days ?? "" }
                    }
                    Row {
                        objectName: "quickAddUntil"
                        visible: controller.showUntil
                        height: 24
                        spacing: 4
                        QuickAddLabel { text: I18n.strings.repeat_until ?? "" }
                        PickerField {
                            objectName: "quickAddUntilField"
                            kind: "date"
                            compact: true
                            fieldWidth: 68
                            anchors.verticalCenter: parent.verticalCenter
                            value: controller.until
                            onCommitted: (v) => controller.until = v
                            onInvalidChanged: controller.setEntryUnfinished(objectName, invalid)
                        }
                    }
                    ThemeComboBox {
                        objectName: "quickAddReminder"
                        label: I18n.strings.reminders ?? ""
                        icon: "notifications"
                        compact: true
                        choices: root.keyed(controller.reminderOptions)
                        value: controller.reminder
                        onChosen: (v) => controller.reminder = v
                    }
                }
            }

            ThemeTextButton {
                id: saveButton
                objectName: "quickAddSave"
                anchors { right: parent.right; top: parent.top; topMargin: 9 }
                height: 26
                leftPadding: 10
                rightPadding: 10
                text: I18n.strings.save ?? ""
                iconName: "send"
                blocked: !controller.canSave
                fontWeight: Font.Bold
                onClicked: controller.submit()
            }
        }
    }

    component PreviewChip: Row {
        property string icon
        property string label
        spacing: 2
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Icon { name: parent.icon; size: 10; color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            color: Theme.shade("indigo", 500)
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.weight: Font.Bold
        }
    }

    component QuickAddLabel: Text {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: 11
    }

    // A small typed field (date, time, number) with an optional icon.
    component QuickAddField: Rectangle {
        id: field
        property string icon
        property string value
        property string mask
        property string placeholder
        property string accessibleName: placeholder
        property int fieldWidth: 60
        // An empty masked field shows its placeholder instead of the mask's blanks.
        readonly property bool showPlaceholder: placeholder !== "" && !input.activeFocus
                                                && input.text.replace(/[-:]/g, "") === ""
        property alias validator: input.validator
        signal edited(string text)

        height: 24
        width: fieldRow.implicitWidth + 12
        radius: Theme.radiusSmall
        color: input.activeFocus || hover.hovered ? (Theme.dark ? Theme.shade("zinc", 800, 0.6) : Theme.shade("zinc", 200, 0.6)) : "transparent"
        border.width: input.activeFocus ? 2 : 0
        border.color: Theme.focusRing
        HoverHandler { id: hover }

        Row {
            id: fieldRow
            anchors.centerIn: parent
            spacing: 4
            Icon {
                visible: field.icon !== ""
                name: field.icon
                size: 13
                color: Theme.mutedText
                anchors.verticalCenter: parent.verticalCenter
            }
            TextInput {
                id: input
                activeFocusOnTab: true
                // Never narrower than its placeholder.
                width: Math.max(field.fieldWidth, placeholderText.implicitWidth)
                anchors.verticalCenter: parent.verticalCenter
                text: field.value
                inputMask: field.mask
                color: field.showPlaceholder ? "transparent" : Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 11
                selectByMouse: true
                onTextEdited: field.edited(text)
                Accessible.role: Accessible.EditableText
                Accessible.name: field.accessibleName

                Text {
                    id: placeholderText
                    anchors.fill: parent
                    visible: field.showPlaceholder
                    text: field.placeholder
                    color: Theme.shade("zinc", 400)
                    font: input.font
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
