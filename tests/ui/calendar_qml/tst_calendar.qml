import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 1300
    height: 1000

    Component { id: calendarComponent; CalendarView { width: 1300; height: 1000 } }

    TestCase {
        name: "CalendarView"
        when: windowShown

        function init() { Support.reset(); Store.setActiveFilter("calendar"); }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function makeCalendar() {
            const view = createTemporaryObject(calendarComponent, top);
            verify(view);
            return view;
        }

        function item(view, name) {
            let found = null;
            tryVerify(() => (found = findChild(view, name)) !== null, 2000, name);
            waitForRendering(view);
            return found;
        }

        // Moves to May 2025 (no sample tasks there), selects `day` and adds
        // `text` through the side panel; answers the new task's id.
        function addOn(view, day, text) {
            mouseClick(item(view, "calNext"));
            mouseClick(item(view, "calNext"));

            mouseClick(item(view, "day_" + day), 10, 10);
            compare(view.model.selectedDay, day);
            mouseClick(item(view, "calendarAddText"));
            typeText(text);
            keyClick(Qt.Key_Return);
            const task = Support.newestTask();
            compare(task.due_date, day);
            return task.id;
        }

        // A real pointer drag: press, several moves, release.
        function drag(from, to, tx, ty) {
            mousePress(from, 12, from.height / 2);
            for (let i = 1; i <= 4; ++i)
                mouseMove(from, 12 + 4 * i, from.height / 2 + 2 * i);
            const end = to.mapToItem(from, tx === undefined ? to.width / 2 : tx, ty === undefined ? to.height / 2 : ty);
            mouseMove(from, (12 + end.x) / 2, (from.height / 2 + end.y) / 2);
            mouseMove(from, end.x, end.y);
            mouseMove(from, end.x + 1, end.y + 1);
            mouseRelease(from, end.x + 1, end.y + 1);
        }

        function test_addsOnTheSelectedDayAndKeepsTextOnFailure() {
            const view = makeCalendar();
            const id = addOn(view, "2025-05-07", "Pack bags 15:30");
            compare(Support.taskById(id).due_time, "15:30");
            compare(Support.taskById(id).title, "Pack bags");
            compare(item(view, "calendarAddText").text, "");
            verify(item(view, "sideTask_" + id).visible);

            const before = Support.storedTaskCount();
            mouseClick(item(view, "calendarAddText"));
            typeText("Nope");
            Support.setDatabaseReadOnly(true);
            keyClick(Qt.Key_Return);
            compare(Support.storedTaskCount(), before);
            compare(item(view, "calendarAddText").text, "Nope");
            Support.setDatabaseReadOnly(false);
        }

        function test_dragMonthChipToAnotherCell() {
            const view = makeCalendar();
            const id = addOn(view, "2025-05-07", "Mover 15:30");
            const chip = item(view, "calTask_chip_" + id);
            const target = item(view, "day_2025-05-21");

            mousePress(chip, 12, chip.height / 2);
            for (let i = 1; i <= 4; ++i)
                mouseMove(chip, 12 + 5 * i, chip.height / 2 + 3 * i);
            tryCompare(view.model, "draggedTaskId", id);
            verify(chip.dragged, "the dragged look while the drag lasts");
            compare(findChild(view, "chipPainter").draggedTaskId, id);
            const end = target.mapToItem(chip, target.width / 2, target.height / 2);
            mouseMove(chip, end.x / 2, end.y / 2);
            mouseMove(chip, end.x, end.y);
            mouseRelease(chip, end.x, end.y);
            tryCompare(view.model, "draggedTaskId", "");
            tryVerify(() => Support.taskById(id).due_date === "2025-05-21", 2000, "due_date 2025-05-21");
            compare(Support.taskById(id).due_time, "15:30", "a month cell keeps the time");
            compare(view.model.selectedDay, "2025-05-07", "a drop does not select the day");
        }

        function test_dragDayCardToHourAndAllDay() {
            const view = makeCalendar();
            const id = addOn(view, "2025-05-07", "Call 15:30");
            mouseClick(item(view, "mode_day"));
            compare(view.model.title.indexOf("7") >= 0, true);

            drag(item(view, "calTask_day_" + id), item(view, "hour_09:00"));
            tryVerify(() => Support.taskById(id).due_time === "09:00", 2000, "due_time 09:00");
            compare(Support.taskById(id).due_date, "2025-05-07");
            tryVerify(() => findChild(item(view, "hour_09:00"), "calTask_day_" + id) !== null);

            drag(item(view, "calTask_day_" + id), item(view, "allDayBox"));
            tryVerify(() => !Support.taskById(id).due_time, 2000, "the all-day box clears the time");
            compare(Support.taskById(id).due_date, "2025-05-07");
        }

        function test_clicksOpenWithoutSelectingTheDay() {
            const view = makeCalendar();
            const id = addOn(view, "2025-05-07", "Open me");
            const cell = item(view, "day_2025-05-09");
            mouseClick(cell, 10, 10);
            compare(view.model.selectedDay, "2025-05-09");
            mouseClick(item(view, "calTask_chip_" + id));
            compare(Store.selectedTaskId, id);
            compare(view.model.selectedDay, "2025-05-09");

            mouseClick(item(view, "mode_week"));
            Store.setSelectedTaskId("");
            const card = item(view, "calTask_week_" + id);
            const check = findChild(card, "checkButton");
            mouseClick(check);
            compare(Support.taskById(id).status, 1, "the check button toggles");
            compare(Store.selectedTaskId, "", "and does not open the task");
        }

        function test_keyboard() {
            const view = makeCalendar();
            const area = item(view, "calendarArea");
            area.forceActiveFocus();
            keyClick(Qt.Key_Right);
            compare(view.model.selectedDay, "2025-03-11");
            keyClick(Qt.Key_Down);
            compare(view.model.selectedDay, "2025-03-18");
            keyClick(Qt.Key_PageDown);
            compare(view.model.referenceDate, "2025-04-01");
            keyClick(Qt.Key_T);
            compare(view.model.referenceDate, "2025-03-10");
            compare(view.model.selectedDay, "2025-03-10");
            keyClick(Qt.Key_Return);
            const field = item(view, "calendarAddText");
            verify(field.activeFocus);
            typeText("t");
            keyClick(Qt.Key_Left);
            compare(field.text, "t", "keys in the field are the field's");
            compare(view.model.selectedDay, "2025-03-10");
        }

        function test_chipsReachedWithTabOpenWithEnter() {
            const view = makeCalendar();
            item(view, "calendarArea").forceActiveFocus();
            // Tab walks from the calendar area to the chips of the month.
            let chip = null;
            for (let i = 0; i < 20 && chip === null; ++i) {
                keyClick(Qt.Key_Tab);
                const focused = view.Window.activeFocusItem;
                if (focused && focused.objectName.startsWith("calTask_chip_"))
                    chip = focused;
            }
            verify(chip !== null, "a chip takes the keyboard");
            const selected = view.model.selectedDay;
            keyClick(Qt.Key_Return);
            compare(Store.selectedTaskId, chip.taskId);
            compare(view.model.selectedDay, selected, "opening a chip keeps the selected day");
        }

        // A scheme switch at run time reaches every colour that differs by
        // scheme: the chips' picture, a cell's count badge, the side panel.
        function test_schemeSwitchRecolours() {
            const view = makeCalendar();
            const painter = item(view, "chipPainter");
            let busy = null;
            for (let i = 0; i < view.model.days.count && !busy; ++i) {
                if (view.model.days.get(i).count > 0)
                    busy = view.model.days.get(i).date;
            }
            verify(busy, "a day with tasks");
            const badge = findChild(item(view, "day_" + busy), "countBadge");
            verify(badge.visible);
            const side = item(view, "calendarSidePanel");
            const dark = [painter.face, painter.border, badge.color, side.color];
            try {
                Theme.dark = false;
                const light = [painter.face, painter.border, badge.color, side.color];
                compare(light.map(String), [Theme.shade("white", 0), Theme.shade("zinc", 200), Theme.shade("zinc", 100),
                                            Theme.shade("zinc", 50)].map(String));
                Theme.dark = true;
                compare([painter.face, painter.border, badge.color, side.color].map(String), dark.map(String));
                compare(String(painter.face), String(Theme.shade("zinc", 900)));
            } finally {
                Theme.dark = true;
            }
        }

        function test_comingBackStartsOnTodayInMonthMode() {
            const frame = createTemporaryObject(frameComponent, top);
            let screen = null;
            tryVerify(() => (screen = findChild(frame, "calendarScreen")) !== null, 5000);
            screen.model.mode = "week";
            screen.model.next();
            Store.setActiveFilter("inbox");
            tryVerify(() => findChild(frame, "calendarScreen") === null);
            Store.setActiveFilter("calendar");
            tryVerify(() => (screen = findChild(frame, "calendarScreen")) !== null, 5000);
            compare(screen.model.mode, "month");
            compare(screen.model.referenceDate, "2025-03-10");
        }

        Component { id: frameComponent; AppFrame { width: 1300; height: 1000 } }
    }
}
