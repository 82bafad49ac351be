// Every key of the main window in one place, and the sheet that lists them
// (F1 or "?"). A new key is one Shortcut here and one row in `entries`.
// Keys that act on the selected task work only while nothing that takes
// keys of its own (a text field, a choice, a button) has the focus.
import QtQuick
import Vantrel

Item {
    id: root
    // The current screen: the task list offers focusAddField(), showTask()
    // and its model as `list`.
    property Item screen
    property bool sheetOpen: false

    readonly property Item focusItem: Window.activeFocusItem
    // Free for the task list: nothing focused, the list itself, or an item
    // that is neither a Tab stop nor a text field.
    readonly property bool listKeys: !focusItem || focusItem.listKeys === true
                                     || (!focusItem.activeFocusOnTab && focusItem.cursorPosition === undefined)
    readonly property var taskList: screen && screen.list ? screen.list : null
    readonly property bool dialogOpen: Store.confirmDialog.isOpen === true

    // The smart lists under Ctrl+1 to Ctrl+5.
    readonly property var lists: [
        { filter: "today", key: "today" }, { filter: "overdue", key: "overdue" },
        { filter: "week", key: "next_7_days" }, { filter: "inbox", key: "all_tasks" },
        { filter: "calendar", key: "calendar" }
    ]

    // Rows of the shortcuts sheet: [{keys, text}].
    readonly property var entries: {
        const s = I18n.strings;
        let rows = [
            { keys: "Ctrl+N", text: s.shortcut_new_task },
            { keys: "↑  ↓", text: s.shortcut_move_selection },
            { keys: "Space", text: s.shortcut_complete_task },
            { keys: "Delete", text: s.shortcut_delete_task },
            { keys: "Esc", text: s.shortcut_close_panel },
            // Kept by the frame beside the search panel and the undo notice.
            { keys: "Ctrl+F", text: I18n.more.a11y_search ?? "" },
            { keys: "Ctrl+Z", text: I18n.more.undo ?? "" }
        ];
        for (let i = 0; i < lists.length; ++i)
            rows.push({ keys: "Ctrl+" + (i + 1), text: s.shortcut_open_list.arg(s[lists[i].key]) });
        rows.push({ keys: "F1  ?", text: s.shortcut_show_sheet });
        return rows;
    }

    function moveSelection(step) {
        if (!taskList)
            return;
        const next = taskList.adjacentTask(Store.selectedTaskId, step);
        if (next === "")
            return;
        taskList.selectTask(next);
        screen.showTask(next);
    }

    function newTask() {
        sheetOpen = false;
        if (!screen || !screen.focusAddField)
            Store.setActiveFilter("today");
        Qt.callLater(() => { if (root.screen && root.screen.focusAddField) root.screen.focusAddField(); });
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: !root.dialogOpen
        onActivated: root.newTask()
    }
    Shortcut {
        sequence: "Esc"
        enabled: !root.dialogOpen && (root.sheetOpen || Store.selectedTaskId !== "")
        onActivated: {
            if (root.sheetOpen)
                root.sheetOpen = false;
            else
                Store.setSelectedTaskId("");
        }
    }
    Shortcut {
        sequences: ["Up"]
        enabled: root.listKeys && !root.dialogOpen && !root.sheetOpen && root.taskList !== null
        onActivated: root.moveSelection(-1)
    }
    Shortcut {
        sequences: ["Down"]
        enabled: root.listKeys && !root.dialogOpen && !root.sheetOpen && root.taskList !== null
        onActivated: root.moveSelection(1)
    }
    Shortcut {
        sequence: "Space"
        enabled: root.listKeys && !root.dialogOpen && !root.sheetOpen && root.taskList !== null
                 && Store.selectedTaskId !== ""
        onActivated: root.taskList.toggleTask(Store.selectedTaskId)
    }
    Shortcut {
        sequences: ["Delete"]
        enabled: root.listKeys && !root.dialogOpen && !root.sheetOpen && root.taskList !== null
                 && Store.selectedTaskId !== ""
        onActivated: root.taskList.requestDelete(Store.selectedTaskId)
    }
    Repeater {
        model: root.lists
        Item {
            required property int index
            required property var modelData
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: !root.dialogOpen
                onActivated: { root.sheetOpen = false; Store.setActiveFilter(modelData.filter); }
            }
        }
    }
    Shortcut {
        sequences: ["F1", "?"]
        enabled: !root.dialogOpen
        onActivated: root.sheetOpen = !root.sheetOpen
    }
}
