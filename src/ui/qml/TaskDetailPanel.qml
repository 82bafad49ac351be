// The detail panel of the selected task (Store.selectedTaskId): every field
// saved as it changes, the notes in edit and preview mode, subtasks, the
// focus button, deleting, and files dropped on the panel stored as
// attachments. Rules live in TaskDetailController.
// API:
//   readonly property bool open  true while a task is selected and shown.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Vantrel

Rectangle {
    id: root
    readonly property bool open: detail.hasTask

    // Stores the dropped files; larger ones bring up the size message.
    function dropUrls(urls) {
        if (detail.dropFiles(urls) > 0)
            sizeMessage.open()
    }
    color: Theme.dark ? Theme.shade("zinc", 950) : "white"
    visible: open

    TaskDetailController { id: detail; objectName: "detailController"; store: Store; host: Host }

    // Scrolls the body so the item (a block's child) is in view.
    function reveal(item) {
        const top = item.mapToItem(blocks, 0, 0).y + blocks.y - 16;
        const bottom = top + item.height + 32;
        if (bottom > body.contentY + body.height)
            body.contentY = Math.max(0, Math.min(bottom - body.height, body.contentHeight - body.height));
        else if (top < body.contentY)
            body.contentY = Math.max(0, top);
    }
    // Each new subtask row pushes the field down: it is kept in view once the
    // rows are laid out again.
    property bool followSubtaskField: false
    function addSubtask() {
        followSubtaskField = true;
        detail.addSubtask();
    }

    Rectangle { anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: 1; color: Theme.border; z: 2 }

    // Files dragged over any part of the panel.
    DropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        z: 3
        onEntered: (drag) => { if (drag.hasUrls) drag.acceptProposedAction(); else drag.accepted = true }
        onDropped: (event) => {
            if (!event.hasUrls) return
            event.acceptProposedAction()
            root.dropUrls(event.urls)
        }
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        Text {
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            Accessible.role: Accessible.Heading
            Accessible.name: text
            text: I18n.strings.task_details
            font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
            color: Theme.strongText
        }
        ThemeIconButton {
            objectName: "closeButton"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            iconName: "close"; iconSize: 18
            accessibleName: I18n.more.a11y_close ?? ""
            onClicked: detail.close()
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.border }
    }

    Flickable {
        id: body
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top }
        contentHeight: blocks.implicitHeight + 48
        onContentHeightChanged: if (root.followSubtaskField) { root.followSubtaskField = false; root.reveal(newSubtask); }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ThemeScrollBar {}

        Column {
            id: blocks
            x: 24; y: 24
            width: body.width - 48
            spacing: 24

            // Title: saved on every keystroke.
            Column {
                width: parent.width
                spacing: 2
                TextInput {
                    id: titleField
                    objectName: "titleField"
                    activeFocusOnTab: true
                    width: parent.width
                    text: detail.title
                    onTextEdited: detail.setTitle(text)
                    font.family: Theme.fontFamily; font.pixelSize: 16; font.weight: Font.Bold
                    color: Theme.strongText
                    wrapMode: TextInput.Wrap
                    selectByMouse: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: I18n.strings.task_title_placeholder ?? ""
                    Text { anchors.fill: parent; visible: !titleField.text; text: I18n.strings.task_title_placeholder
                           font: titleField.font; color: Theme.shade("zinc", 400) }
                    FocusRing { gap: 4 }
                }
            }

            // Properties
            Rectangle {
                width: parent.width
                height: props.implicitHeight + 24
                radius: Theme.radiusCard
                color: Theme.dark ? Theme.shade("zinc", 900, 0.5) : Theme.shade("zinc", 50)
                border.width: 1
                border.color: Theme.border
                Column {
                    id: props
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 8
                    TaskDetailLine {
                        icon: "folder_open"; label: I18n.strings.project
                        ThemeComboBox { objectName: "projectChoice"; userTexts: true; label: I18n.strings.project ?? ""; width: Math.min(implicitWidth, 190); choices: detail.projectChoices
                                         value: detail.projectId; onChosen: (v) => detail.setProject(v) }
                    }
                    TaskDetailLine {
                        icon: "event"; label: I18n.strings.due_date
                        PickerField { objectName: "dueDateField"; kind: "date"; value: detail.dueDate; onCommitted: (v) => detail.setDueDate(v) }
                    }
                    TaskDetailLine {
                        icon: "schedule"; label: I18n.strings.time
                        PickerField {
                            objectName: "timeField"; kind: "time"; fieldWidth: 60
                            value: detail.timeEntry
                            onCommitted: (v) => { detail.timeEntry = v; detail.commitTime() }
                        }
                    }
                    TaskDetailLine {
                        icon: "flag"; label: I18n.strings.priority
                        ThemeComboBox {
                            objectName: "priorityChoice"
                            label: I18n.strings.priority ?? ""
                            choices: detail.priorityChoices; value: detail.priority
                            readonly property string hue: detail.priority === 3 ? "red" : detail.priority === 2 ? "orange"
                                                        : detail.priority === 1 ? "blue" : "zinc"
                            iconColor: Theme.shade(hue, 500)
                            textColor: Theme.shade(hue, 500)
                            borderColor: Theme.shade(hue, 200)
                            icon: "flag"
                            onChosen: (v) => detail.setPriority(v)
                        }
                    }
                    TaskDetailLine {
                        icon: "repeat"; label: I18n.strings.recurrence
                        ThemeComboBox { objectName: "recurrenceChoice"; label: I18n.strings.recurrence ?? ""; choices: detail.recurrenceChoices
                                         value: detail.recurrence; onChosen: (v) => detail.setRecurrence(v) }
                    }
                    // A rule another app set on the server that the records
                    // cannot hold: shown in words, not editable here.
                    Text {
                        objectName: "serverRule"
                        readonly property string rule: CalDav !== null && detail.hasTask
                            ? CalDav.serverRuleInWords(detail.taskId, I18n.language, Store.revision) : ""
                        visible: rule !== ""
                        width: parent.width
                        text: (I18n.more.caldav_rule ?? "") + rule
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily; font.pixelSize: 12
                        color: Theme.mutedText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TaskDetailLine {
                        visible: detail.showInterval
                        icon: "tag"; label: I18n.strings.repeat_every_days_custom
                        TaskListField { objectName: "intervalField"; width: 64; accessibleName: I18n.strings.repeat_every_days_custom ?? ""; horizontalAlignment: TextInput.AlignHCenter
                                        value: String(detail.interval); onCommitted: (v) => detail.setIntervalText(v) }
                    }
                    TaskDetailLine {
                        visible: detail.showEndDate
                        icon: "event_busy"; label: I18n.strings.repeat_until_detail
                        PickerField { objectName: "endDateField"; kind: "date"; value: detail.endDate; onCommitted: (v) => detail.setEndDate(v) }
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.border }
                    TaskDetailLine {
                        icon: "notifications"; label: I18n.strings.reminders + " (1)"
                        ThemeComboBox { objectName: "reminder1Choice"; label: (I18n.strings.reminders ?? "") + " (1)"; choices: detail.reminderChoices
                                         value: detail.reminder1; onChosen: (v) => detail.setReminder1(v) }
                    }
                    TaskDetailLine {
                        icon: "notifications"; label: I18n.strings.reminders + " (2)"
                        ThemeComboBox { objectName: "reminder2Choice"; label: (I18n.strings.reminders ?? "") + " (2)"; choices: detail.reminderChoices
                                         value: detail.reminder2; onChosen: (v) => detail.setReminder2(v) }
                    }
                }
            }

            // Notes
            Column {
                width: parent.width
                spacing: 8
                Item {
                    width: parent.width; height: 28
                    TaskDetailHeading { text: I18n.strings.notes_label; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        width: modes.implicitWidth + 6; height: 26; radius: Theme.radiusSmall
                        color: Theme.dark ? Theme.shade("zinc", 900) : Theme.shade("zinc", 100)
                        Row {
                            id: modes
                            anchors.centerIn: parent
                            Repeater {
                                model: [{ mode: "edit", text: I18n.strings.edit }, { mode: "preview", text: I18n.strings.preview }]
                                Rectangle {
                                    id: modePill
                                    required property var modelData
                                    objectName: "mode_" + modelData.mode
                                    readonly property bool active: detail.notesMode === modelData.mode
                                    activeFocusOnTab: true
                                    Keys.onSpacePressed: detail.notesMode = modelData.mode
                                    Keys.onReturnPressed: detail.notesMode = modelData.mode
                                    Keys.onEnterPressed: detail.notesMode = modelData.mode
                                    FocusRing { gap: 1 }
                                    width: modeText.implicitWidth + 16; height: 20; radius: 4
                                    color: active ? (Theme.dark ? Theme.shade("zinc", 700) : "white") : "transparent"
                                    Accessible.role: Accessible.PageTab
                                    Accessible.name: modelData.text
                                    Accessible.selectable: true
                                    Accessible.selected: active
                                    Accessible.onPressAction: detail.notesMode = modelData.mode
                                    Text { id: modeText; anchors.centerIn: parent; text: parent.modelData.text
                                           font.family: Theme.fontFamily; font.pixelSize: 11; font.weight: Font.Medium
                                           color: parent.active ? Theme.strongText : Theme.mutedText }
                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor
                                                onClicked: detail.notesMode = parent.modelData.mode }
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: detail.notesMode === "edit"
                    width: parent.width; height: 5 * 18 + 16
                    radius: Theme.radiusButton
                    color: Theme.raised
                    border.width: notesEdit.activeFocus ? 2 : 1
                    border.color: notesEdit.activeFocus ? Theme.focusRing : Theme.border
                    Flickable {
                        id: notesFlick
                        objectName: "notesBox"
                        anchors { fill: parent; margins: 8 }
                        contentHeight: notesEdit.height
                        clip: true
                        TextEdit {
                            id: notesEdit
                            objectName: "notesEdit"
                            width: notesFlick.width
                            // The whole box: a click below the last line puts the cursor there.
                            height: Math.max(implicitHeight, notesFlick.height)
                            activeFocusOnTab: true
                            // Tab leaves the notes (a tab character is not a thing notes need).
                            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            onCursorRectangleChanged: {
                                const r = cursorRectangle;
                                if (r.y < notesFlick.contentY)
                                    notesFlick.contentY = r.y;
                                else if (r.y + r.height > notesFlick.contentY + notesFlick.height)
                                    notesFlick.contentY = r.y + r.height - notesFlick.height;
                            }
                            text: detail.notes
                            onTextChanged: if (text !== detail.notes) detail.setNotes(text)
                            wrapMode: TextEdit.Wrap
                            font.family: Theme.fontFamily; font.pixelSize: 13
                            color: Theme.text
                            selectByMouse: true
                            Accessible.role: Accessible.EditableText
                            Accessible.multiLine: true
                            Accessible.name: I18n.strings.notes_label ?? ""
                            Text { visible: !notesEdit.text; text: I18n.strings.add_notes; font: notesEdit.font
                                   color: Theme.shade("zinc", 400) }
                        }
                    }
                }
                Rectangle {
                    visible: detail.notesMode === "preview"
                    width: parent.width
                    height: Math.max(105, preview.implicitHeight + 16)
                    radius: Theme.radiusButton
                    color: Theme.dark ? Theme.shade("zinc", 900, 0.5) : Theme.shade("zinc", 50)
                    border.width: 1
                    border.color: Theme.border
                    Text {
                        id: preview
                        objectName: "notesPreview"
                        x: 8; y: 8
                        width: parent.width - 16
                        wrapMode: Text.WrapAnywhere
                        textFormat: Text.StyledText
                        font.family: Theme.fontFamily; font.pixelSize: 13
                        font.italic: detail.notes === ""
                        color: detail.notes === "" ? Theme.shade("zinc", 400) : Theme.text
                        linkColor: Theme.shade("indigo", 500)
                        text: detail.notes === "" ? I18n.strings.add_notes : richNotes(detail.noteRuns)
                        onLinkActivated: (link) => detail.openLink(link)
                        function escapeHtml(s) {
                            return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                                    .replace(/"/g, "&quot;").replace(/\n/g, "<br>")
                        }
                        function richNotes(runs) {
                            return runs.map(r => r.target === "" ? escapeHtml(r.text)
                                            : "<a href=\"" + escapeHtml(r.target) + "\">" + escapeHtml(r.text) + "</a>").join("")
                        }
                        HoverHandler { cursorShape: preview.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
                    }
                }
            }

            // Subtasks
            Column {
                width: parent.width
                spacing: 6
                TaskDetailHeading { text: I18n.strings.subtasks }
                Repeater {
                    model: detail.subtasks
                    delegate: Item {
                        id: subRow
                        required property string subtaskId
                        required property string title
                        required property bool done
                        objectName: "subtask_" + subtaskId
                        width: blocks.width; height: 28
                        HoverHandler { id: subHover }
                        Icon {
                            id: subCheck
                            objectName: "subtaskCheck"
                            anchors.verticalCenter: parent.verticalCenter
                            name: subRow.done ? "check_box" : "check_box_outline_blank"
                            size: 18
                            color: subRow.done ? Theme.shade("indigo", 500) : Theme.shade("zinc", 400)
                            activeFocusOnTab: true
                            Keys.onSpacePressed: detail.toggleSubtask(subRow.subtaskId)
                            Keys.onReturnPressed: detail.toggleSubtask(subRow.subtaskId)
                            Keys.onEnterPressed: detail.toggleSubtask(subRow.subtaskId)
                            FocusRing {}
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: subRow.title
                            Accessible.checkable: true
                            Accessible.checked: subRow.done
                            Accessible.onPressAction: detail.toggleSubtask(subRow.subtaskId)
                            Accessible.onToggleAction: detail.toggleSubtask(subRow.subtaskId)
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor
                                        onClicked: detail.toggleSubtask(subRow.subtaskId) }
                        }
                        Text {
                            anchors { left: subCheck.right; leftMargin: 8; right: subDelete.left; verticalCenter: parent.verticalCenter }
                            text: subRow.title
                            elide: Text.ElideRight
                            property bool mayElide: true  // the user's words
                            font.family: Theme.fontFamily; font.pixelSize: 12
                            font.strikeout: subRow.done
                            color: subRow.done ? Theme.shade("zinc", 400) : Theme.text
                        }
                        ThemeIconButton {
                            id: subDelete
                            objectName: "subtaskDelete"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 24; height: 24
                            opacity: subHover.hovered || activeFocus ? 1 : 0
                            iconName: "delete"; iconSize: 14
                            accessibleName: (I18n.strings.delete ?? "") + ": " + subRow.title
                            hoverIconColor: Theme.shade("red", 500)
                            onClicked: detail.requestDeleteSubtask(subRow.subtaskId)
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    TaskListField {
                        id: newSubtask
                        objectName: "newSubtaskField"
                        width: parent.width - addSub.width - 8
                        placeholder: I18n.strings.add_subtask_placeholder
                        value: detail.newSubtaskText
                        onEdited: (text) => detail.newSubtaskText = text
                        onReturnPressed: root.addSubtask()
                    }
                    ThemeTextButton {
                        id: addSub
                        objectName: "addSubtaskButton"
                        height: 30
                        text: I18n.strings.add
                        baseColor: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 200)
                        hoverColor: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 300)
                        textColor: Theme.text
                        onClicked: root.addSubtask()
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 68
        color: Theme.dark ? Theme.shade("zinc", 900, 0.5) : Theme.shade("zinc", 50)
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.border }
        Row {
            anchors { fill: parent; margins: 16 }
            spacing: 8
            Rectangle {
                objectName: "focusButton"
                width: parent.width - 44; height: 36
                radius: Theme.radiusButton
                color: focusMouse.containsMouse ? Theme.shade("indigo", 700) : Theme.shade("indigo", 600)
                activeFocusOnTab: true
                Keys.onSpacePressed: detail.startFocus()
                Keys.onReturnPressed: detail.startFocus()
                Keys.onEnterPressed: detail.startFocus()
                FocusRing {}
                Accessible.role: Accessible.Button
                Accessible.name: detail.focusLabel
                Accessible.onPressAction: detail.startFocus()
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { name: "play_arrow"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text { objectName: "focusLabel"; text: detail.focusLabel; color: "white"
                           font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                           anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { id: focusMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                            onClicked: detail.startFocus() }
            }
            ThemeIconButton {
                objectName: "deleteButton"
                width: 36; height: 36
                iconName: "delete"; iconSize: 18
                accessibleName: I18n.strings.delete_task ?? ""
                iconColor: Theme.shade("rose", 600)
                baseColor: Theme.dark ? Theme.shade("rose", 950, 0.4) : Theme.shade("rose", 50)
                hoverColor: Theme.dark ? Theme.shade("rose", 900, 0.4) : Theme.shade("rose", 100)
                onClicked: detail.requestDelete()
                ThemeToolTip { text: I18n.strings.delete_task ?? ""; visible: parent.hovered || parent.activeFocus }
            }
        }
    }

    // The size message for refused files, modal inside the window.
    Popup {
        id: sizeMessage
        objectName: "sizeMessage"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(360, parent ? parent.width - 32 : 360)
        padding: 20
        closePolicy: Popup.CloseOnEscape
        background: Rectangle { radius: Theme.radiusDialog; color: Theme.raised; border.width: 1; border.color: Theme.border }
        contentItem: Column {
            width: sizeMessage.availableWidth
            spacing: 16
            Accessible.role: Accessible.AlertMessage
            Accessible.name: I18n.strings.file_size_error ?? ""
            Text {
                objectName: "sizeMessageText"
                width: parent.width
                text: I18n.strings.file_size_error
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily; font.pixelSize: 13
                color: Theme.text
            }
            ThemeTextButton {
                objectName: "sizeMessageOk"
                anchors.right: parent.right
                text: "OK"
                onClicked: sizeMessage.close()
            }
        }
    }
}
