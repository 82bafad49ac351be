import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 1200
    height: 800

    Component { id: listComponent; TaskListView { width: 900; height: 800 } }
    Component {
        id: panelComponent
        Item {
            width: 1200; height: 800
            TaskListView { width: 800; height: 800 }
            TaskDetailPanel { objectName: "panel"; x: 800; width: 384; height: 800 }
        }
    }
    Component { id: quickAddComponent; QuickAddView { width: 550; height: 180 } }

    // The date and time pickers of the forms, driven by keys and clicks.
    // The clock stands at Monday 10 March 2025, 09:00.
    TestCase {
        name: "Pickers"
        when: windowShown

        function init() { Support.reset(); Store.setActiveFilter("inbox"); }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        // The grid's day cell or the list's time (delegates have no QObject parent).
        function dayCell(field, date) {
            const cells = findChild(field, "pickerGrid").children;
            for (let i = 0; i < cells.length; ++i)
                if (cells[i].objectName === "pickerDay-" + date)
                    return cells[i];
            return null;
        }
        function timeItem(field, time) {
            const list = findChild(field, "pickerTimes");
            const index = field.entry.times.indexOf(time);
            list.positionViewAtIndex(index, ListView.Center);
            return list.itemAtIndex(index);
        }

        function openPicker(field) {
            mouseClick(findChild(field, "pickerButton"));
            const popup = findChild(field, "pickerPopup");
            tryVerify(() => popup.opened);
            waitForRendering(popup.contentItem);   // the grid laid out
            return popup;
        }

        function test_gridKeysPickADay() {
            const view = createTemporaryObject(listComponent, top);
            const field = findChild(view, "dateField");
            const popup = openPicker(field);
            const grid = findChild(field, "pickerGrid");
            tryVerify(() => grid.activeFocus, 1000, "the grid takes the keys");
            compare(field.entry.cursor, "2025-03-10", "the cursor starts on today");
            compare(findChild(field, "pickerTitle").text, I18n.strings.march + " 2025");
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Down);
            compare(field.entry.cursor, "2025-03-18");
            keyClick(Qt.Key_PageDown);
            compare(field.entry.cursor, "2025-04-18");
            compare(findChild(field, "pickerTitle").text, I18n.strings.april + " 2025");
            keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Left);
            compare(field.entry.cursor, "2025-04-10");
            keyClick(Qt.Key_Return);
            tryVerify(() => !popup.opened);
            compare(findChild(view, "addForm").form.date, "2025-04-10");
            compare(findChild(field, "pickerInput").text, "2025-04-10");
            verify(findChild(field, "pickerInput").activeFocus, "the keys are back in the field");

            // Escape closes the grid without a change.
            openPicker(field);
            compare(field.entry.cursor, "2025-04-10", "the grid opens on the held date");
            keyClick(Qt.Key_PageUp);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !popup.opened);
            compare(findChild(view, "addForm").form.date, "2025-04-10");
        }

        function test_clicksAndShortcuts() {
            const view = createTemporaryObject(listComponent, top);
            const form = findChild(view, "addForm").form;
            const field = findChild(view, "dateField");
            const popup = openPicker(field);
            const today = dayCell(field, "2025-03-10");
            verify(today.border.width > 0, "today is marked");
            mouseClick(dayCell(field, "2025-03-20"));
            tryVerify(() => !popup.opened);
            compare(form.date, "2025-03-20");

            openPicker(field);
            mouseClick(findChild(field, "pickerNextMonth"));
            compare(field.entry.cursor, "2025-04-20");
            mouseClick(findChild(field, "pickerTomorrow"));
            compare(form.date, "2025-03-11");
            openPicker(field);
            mouseClick(findChild(field, "pickerToday"));
            compare(form.date, "2025-03-10");
            openPicker(field);
            mouseClick(findChild(field, "pickerClear"));
            compare(form.date, "");
        }

        function test_typedDateStillWorksAndAnImpossibleOneIsRefused() {
            const view = createTemporaryObject(listComponent, top);
            const form = findChild(view, "addForm").form;
            mouseClick(findChild(view, "addTaskText"));
            typeText("Report");
            const input = findChild(findChild(view, "dateField"), "pickerInput");
            mouseClick(input);
            typeText("2025-02-31");
            const message = findChild(findChild(view, "dateField"), "pickerMessage");
            tryVerify(() => message.visible);
            compare(message.text, I18n.strings.invalid_date);
            verify(!form.canSubmit, "nothing is added while the date is not real");
            const before = Support.storedTaskCount();
            mouseClick(findChild(view, "addButton"));
            compare(Support.storedTaskCount(), before);

            // Leaving the field puts the held value (none) back.
            mouseClick(findChild(view, "addTaskText"));
            compare(input.text, "");
            verify(!message.visible);
            verify(form.canSubmit);

            mouseClick(input);
            typeText("2025-03-14");
            keyClick(Qt.Key_Tab);
            compare(form.date, "2025-03-14");
            mouseClick(findChild(view, "addButton"));
            compare(Support.storedTaskCount(), before + 1);
            compare(Support.newestTask().due_date, "2025-03-14");
        }

        function test_timeListAndTypedTimes() {
            const view = createTemporaryObject(listComponent, top);
            const form = findChild(view, "addForm").form;
            const field = findChild(view, "timeField");
            const popup = openPicker(field);
            const list = findChild(field, "pickerTimes");
            tryVerify(() => list.activeFocus);
            compare(list.count, 96);
            compare(field.entry.times[list.currentIndex], "09:00", "the next quarter hour from now");
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Return);
            tryVerify(() => !popup.opened);
            compare(form.time, "09:30");

            openPicker(field);
            mouseClick(timeItem(field, "14:45"));
            compare(form.time, "14:45");

            const input = findChild(field, "pickerInput");
            mouseClick(input);
            keyClick(Qt.Key_End);
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Backspace);
            typeText("99:99");
            verify(field.invalid);
            compare(findChild(field, "pickerMessage").text, I18n.strings.invalid_time);
            keyClick(Qt.Key_Tab);
            compare(input.text, "14:45", "the held time comes back");
            compare(form.time, "14:45");
        }

        function test_detailPanelShortenedDateGoesBack() {
            const host = createTemporaryObject(panelComponent, top);
            mouseClick(findChild(host, "addTaskText"));
            typeText("Draft tomorrow");
            keyClick(Qt.Key_Return);
            const id = Support.newestTask().id;
            compare(Support.newestTask().due_date, "2025-03-11");
            Store.setSelectedTaskId(id);
            const panel = findChild(host, "panel");
            tryVerify(() => panel.open);
            waitForRendering(panel);               // its lines laid out

            const field = findChild(panel, "dueDateField");
            const input = findChild(field, "pickerInput");
            mouseClick(input);
            verify(input.activeFocus, "the click put the keys in the date field");
            keyClick(Qt.Key_End);
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_Backspace);
            typeText("3");
            compare(input.text, "2025-03-3");
            verify(field.invalid, "the shortened date is marked");
            keyClick(Qt.Key_Tab);
            compare(input.text, "2025-03-11", "the stored date is back on screen");
            compare(Support.newestTask().due_date, "2025-03-11");

            // The grid saves at once.
            openPicker(field);
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Return);
            compare(Support.newestTask().due_date, "2025-03-12");

            // A time that is not one is never stored.
            const time = findChild(panel, "timeField");
            const timeInput = findChild(time, "pickerInput");
            mouseClick(timeInput);
            typeText("25:00");
            keyClick(Qt.Key_Return);
            compare(timeInput.text, "", "the stored time (none) is back");
            compare(Support.newestTask().due_time, undefined);
            typeText("07:45");
            keyClick(Qt.Key_Return);
            compare(Support.newestTask().due_time, "07:45");
        }

        function test_quickAddRefusesAnImpossibleTime() {
            const view = createTemporaryObject(quickAddComponent, top);
            tryVerify(() => view.textField.activeFocus);
            typeText("Standup");
            const time = findChild(view, "quickAddTime");
            mouseClick(findChild(time, "pickerInput"));
            typeText("99:99");
            verify(time.invalid);
            verify(!view.controller.canSave, "nothing is saved while the time is not real");
            const before = Support.storedTaskCount();
            mouseClick(findChild(view, "quickAddSave"));
            compare(Support.storedTaskCount(), before);

            // Escape in the grid closes the grid, not the window.
            const date = findChild(view, "quickAddDate");
            const popup = openPicker(date);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !popup.opened);
            compare(Support.hiddenWindows, []);

            mouseClick(findChild(time, "pickerInput"));
            keyClick(Qt.Key_End);
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Backspace);
            typeText("08:15");
            mouseClick(view.textField);
            verify(view.controller.canSave);
            keyClick(Qt.Key_Return);
            compare(Support.storedTaskCount(), before + 1);
            compare(Support.newestTask().due_time, "08:15");
            compare(Support.newestTask().due_date, "2025-03-10");
        }
    }
}
