import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 1200
    height: 800

    Component { id: frameComponent; AppFrame { width: 1200; height: 800 } }
    Component { id: quickAddComponent; QuickAddView { width: 550; height: 180 } }

    TestCase {
        name: "Keys"
        when: windowShown

        function init() { Support.reset(); }

        function makeFrame() {
            const frame = createTemporaryObject(frameComponent, top);
            verify(frame);
            tryVerify(() => frame.ready, 5000, "the layout is built");
            frame.forceActiveFocus();
            return frame;
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        // A ring (inside the item or beside it), a coloured border on the
        // item or on one of its closest ancestors, or the control's own
        // visual focus.
        function showsFocus(item) {
            if (item.visualFocus === true || item.focusRingShown === true)
                return true;
            const near = Array.from(item.children).concat(item.parent ? Array.from(item.parent.children) : []);
            for (const c of near) {
                if (c.objectName === "focusRing" && c.visible && c.target === item)
                    return true;
            }
            for (let a = item, depth = 0; a && depth < 4; a = a.parent, ++depth) {
                if (a.border !== undefined && Qt.colorEqual(a.border.color, Theme.focusRing) && a.border.width >= 2)
                    return true;
            }
            return false;
        }

        // The control an item belongs to: the nearest with a name (a picker
        // field's inner line counts as the field).
        function ownerName(item) {
            let owner = item;
            while (owner && (owner.objectName === "" || owner.objectName === "pickerInput"))
                owner = owner.parent;
            return owner ? owner.objectName : "";
        }

        function isInside(item, container) {
            for (let a = item; a; a = a.parent) {
                if (a === container)
                    return true;
            }
            return false;
        }

        // Tab once around the window from where the keyboard is: the controls
        // reached inside `container`, in order, each showing the focus.
        // Nothing may keep Tab to itself.
        function walkTabChain(container) {
            const win = container.Window.window;
            const start = win.activeFocusItem;
            verify(start, "something has the keyboard");
            const names = [];
            let previous = start;
            for (let i = 0; i < 300; ++i) {
                keyClick(Qt.Key_Tab);
                const item = win.activeFocusItem;
                verify(item !== previous, ownerName(previous) + " keeps Tab to itself");
                if (item === start)
                    return names;
                if (isInside(item, container)) {
                    verify(showsFocus(item), ownerName(item) + " shows the focus");
                    names.push(ownerName(item));
                }
                previous = item;
            }
            fail("Tab never came back to " + ownerName(start));
        }

        function test_listKeys_data() {
            return [
                { tag: "Ctrl+1", key: Qt.Key_1, filter: "today" },
                { tag: "Ctrl+2", key: Qt.Key_2, filter: "overdue" },
                { tag: "Ctrl+3", key: Qt.Key_3, filter: "week" },
                { tag: "Ctrl+4", key: Qt.Key_4, filter: "inbox" },
                { tag: "Ctrl+5", key: Qt.Key_5, filter: "calendar" },
            ];
        }
        function test_listKeys(data) {
            Store.setActiveFilter("pomodoro");
            makeFrame();
            keyClick(data.key, Qt.ControlModifier);
            compare(Store.activeFilter, data.filter);
        }

        function test_selectionCompleteDeleteAndEscape() {
            Store.setActiveFilter("inbox");
            const frame = makeFrame();
            const list = findChild(frame, "taskListModel");
            verify(list);

            keyClick(Qt.Key_Down);
            const first = list.adjacentTask("", 1);
            compare(Store.selectedTaskId, first);
            keyClick(Qt.Key_Down);
            const second = list.adjacentTask(first, 1);
            compare(Store.selectedTaskId, second);
            keyClick(Qt.Key_Up);
            compare(Store.selectedTaskId, first);
            verify(findChild(frame, "detailPanel").active);

            // Delete asks first; Escape then closes the question, not the panel.
            keyClick(Qt.Key_Delete);
            verify(Store.confirmDialog.isOpen);
            keyClick(Qt.Key_Escape);
            verify(!Store.confirmDialog.isOpen);
            compare(Store.selectedTaskId, first);
            keyClick(Qt.Key_Delete);
            mouseClick(findChild(frame, "confirmAccept"));
            compare(list.rowOfTask(first), -1, "deleted");

            // Space completes the selected task.
            Store.setSelectedTaskId(second);
            const completed = list.completedCount;
            keyClick(Qt.Key_Space);
            compare(list.completedCount, completed + 1);

            keyClick(Qt.Key_Escape);
            compare(Store.selectedTaskId, "");
            verify(!findChild(frame, "detailPanel").active);
        }

        // Ctrl+N brings the add field from any screen; keys typed there are text.
        function test_newTaskKeyAndTextFieldsKeepTheirKeys() {
            Store.setActiveFilter("calendar");
            const frame = makeFrame();
            keyClick(Qt.Key_N, Qt.ControlModifier);
            compare(Store.activeFilter, "today");
            let field = null;
            tryVerify(() => (field = findChild(frame, "addTaskText")) !== null && field.activeFocus);
            Store.setSelectedTaskId("w1");
            typeText("a b?");
            keyClick(Qt.Key_Down);
            verify(field.activeFocus, "Down in a text field stays there");
            keyClick(Qt.Key_Delete);
            compare(field.text, "a b?");
            compare(Store.selectedTaskId, "w1");
            verify(!Store.confirmDialog.isOpen);
            const sheet = findChild(frame, "shortcutSheet");
            verify(!sheet || !sheet.visible);
        }

        function test_shortcutSheet() {
            const frame = makeFrame();
            verify(!findChild(frame, "shortcutSheet"), "built when first asked for");
            keyClick(Qt.Key_F1);
            const sheet = findChild(frame, "shortcutSheet");
            verify(sheet && sheet.visible);
            keyClick(Qt.Key_Escape);
            verify(!sheet.visible);
            keyClick(Qt.Key_Question);
            verify(sheet.visible);
            mouseClick(findChild(frame, "shortcutSheetClose"));
            verify(!sheet.visible);
        }

        // The completed tasks' fold comes after the list in the Tab chain;
        // Space and Enter open and close it.
        function test_completedFoldByKeys() {
            Store.setActiveFilter("inbox");
            const frame = makeFrame();
            const list = findChild(frame, "taskListModel");
            // One task completed for the fold, open again afterwards.
            const task = list.adjacentTask("", 1);
            list.toggleTask(task);
            verify(list.completedCount > 0);
            const stop = findChild(frame, "taskListKeys");
            stop.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            compare(frame.Window.activeFocusItem.objectName, "completedToggle");
            const was = list.completedOpen;
            keyClick(Qt.Key_Space);
            compare(list.completedOpen, !was);
            keyClick(Qt.Key_Return);
            compare(list.completedOpen, was);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(stop.activeFocus);
            list.toggleTask(task);
        }

        // From the add field, Tab reaches every control of the add form in
        // the order they are drawn, each showing where the keyboard is; a
        // choice only changes under Down once it shows the focus.
        function test_tabChainThroughTheAddForm() {
            Store.setActiveFilter("inbox");
            const frame = makeFrame();
            const field = findChild(frame, "addTaskText");
            mouseClick(field);
            verify(field.activeFocus);
            const expected = ["dateField", "timeField", "priorityChoice", "projectChoice", "recurrenceChoice",
                              "reminderChoice", "addButton", "taskListKeys"];
            for (const name of expected) {
                keyClick(Qt.Key_Tab);
                const item = frame.Window.activeFocusItem;
                let owner = item;
                while (owner && (owner.objectName === "" || owner.objectName === "pickerInput"))
                    owner = owner.parent;
                compare(owner ? owner.objectName : "", name);
                verify(showsFocus(item), name + " shows the focus");
            }
            // Back to the priority choice; Down changes it where it is seen.
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            const priority = findChild(frame, "priorityChoice");
            verify(priority.activeFocus && showsFocus(priority));
            keyClick(Qt.Key_Down);
            compare(findChild(frame, "addTaskForm").priority, 1);
        }

        // Every control of the detail panel is a Tab stop with a ring, in
        // the order drawn; Space and Enter press the ones that are not text.
        function test_tabChainThroughTheDetailPanel() {
            Store.setActiveFilter("inbox");
            const frame = makeFrame();
            Store.setSelectedTaskId("s2");
            const panel = findChild(frame, "detailPanel");
            let title = null;
            tryVerify(() => (title = findChild(panel, "titleField")) !== null && title.visible);
            findChild(panel, "detailController").notesMode = "edit";
            mouseClick(title);
            verify(title.activeFocus && showsFocus(title));
            compare(walkTabChain(panel),
                    ["projectChoice", "dueDateField", "timeField", "priorityChoice", "recurrenceChoice", "endDateField",
                     "reminder1Choice", "reminder2Choice", "mode_edit", "mode_preview", "notesEdit",
                     "subtaskCheck", "subtaskDelete", "subtaskCheck", "subtaskDelete", "subtaskCheck", "subtaskDelete",
                     "newSubtaskField", "addSubtaskButton", "focusButton", "deleteButton", "closeButton"]);

            // A subtask's box under Space; the delete button it Tabs to shows itself.
            const check = findChild(panel, "subtaskCheck");
            const row = check.parent;
            const wasDone = row.done;
            check.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryCompare(row, "done", !wasDone);
            verify(row.done !== wasDone);
            keyClick(Qt.Key_Tab);
            compare(findChild(row, "subtaskDelete").opacity, 1);

            // The notes' mode switch.
            findChild(panel, "mode_preview").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            compare(findChild(panel, "detailController").notesMode, "preview");

            // Enter on the focus button opens the focus timer for the task.
            findChild(panel, "focusButton").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            compare(Store.activeFilter, "pomodoro");
            let timer = null;
            tryVerify(() => (timer = findChild(frame, "focusTimerModel")) !== null);
            if (timer.running)
                timer.startOrPause();  // the next test starts with a stopped timer
        }

        // The focus timer's modes and controls: Tab stops with rings; Space
        // picks a mode.
        function test_tabChainThroughTheFocusTimer() {
            Store.setActiveFilter("pomodoro");
            const frame = makeFrame();
            let screen = null;
            tryVerify(() => (screen = findChild(frame, "focusTimerScreen")) !== null);
            const work = findChild(screen, "mode_work");
            work.forceActiveFocus(Qt.TabFocusReason);
            verify(showsFocus(work));
            const model = findChild(screen, "focusTimerModel");
            compare(walkTabChain(screen), ["mode_shortBreak", "mode_longBreak", "resetButton",
                                           model.running ? "pauseButton" : "startButton"]);
            findChild(screen, "mode_longBreak").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            compare(model.mode, "longBreak");
        }

        // The quick-add window: from the text line through every field to
        // the save button, each with its ring.
        function test_tabChainThroughQuickAdd() {
            const view = createTemporaryObject(quickAddComponent, top);
            tryVerify(() => view.textField.activeFocus);
            verify(showsFocus(view.textField));
            view.controller.recurrence = "custom";
            compare(walkTabChain(view),
                    ["quickAddDate", "quickAddTime", "quickAddPriority", "quickAddProject", "quickAddRecurrence", "quickAddIntervalField",
                     "quickAddUntilField", "quickAddReminder", "quickAddSave", "quickAddClose"]);
        }
    }
}
