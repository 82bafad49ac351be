import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 1200
    height: 800

    Component { id: frameComponent; AppFrame { width: 1200; height: 800 } }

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

        // A ring, a coloured border on the item or on one of its two
        // closest ancestors, or the control's own visual focus.
        function showsFocus(item) {
            if (item.visualFocus === true || item.focusRingShown === true)
                return true;
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i];
                if (c.objectName === "focusRing" && c.visible)
                    return true;
            }
            for (let a = item, depth = 0; a && depth < 4; a = a.parent, ++depth) {
                if (a.border !== undefined && Qt.colorEqual(a.border.color, Theme.focusRing) && a.border.width >= 2)
                    return true;
            }
            return false;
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
            verify(!findChild(frame, "shortcutSheet").visible);
        }

        function test_shortcutSheet() {
            const frame = makeFrame();
            const sheet = findChild(frame, "shortcutSheet");
            verify(!sheet.visible);
            keyClick(Qt.Key_F1);
            verify(sheet.visible);
            keyClick(Qt.Key_Escape);
            verify(!sheet.visible);
            keyClick(Qt.Key_Question);
            verify(sheet.visible);
            mouseClick(findChild(frame, "shortcutSheetClose"));
            verify(!sheet.visible);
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
    }
}
