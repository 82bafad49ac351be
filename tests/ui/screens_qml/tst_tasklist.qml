import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 900
    height: 800

    Component { id: listComponent; TaskListView { width: 900; height: 800 } }
    Component { id: sidebarComponent; SidebarModel { store: Store } }

    TestCase {
        name: "TaskListView"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function init() { Support.reset(); Store.setActiveFilter("inbox"); }

        function makeList() {
            const view = createTemporaryObject(listComponent, top);
            verify(view);
            return view;
        }

        function test_addWithEnterAndWithTheButton() {
            const view = makeList();
            const before = Support.storedTaskCount();
            mouseClick(findChild(view, "addTaskText"));
            typeText("Pack bags 15:30");
            verify(findChild(view, "preview").visible);
            keyClick(Qt.Key_Return);
            compare(Support.storedTaskCount(), before + 1);
            let task = Support.newestTask();
            compare(task.title, "Pack bags");
            compare(task.due_date, "2025-03-10");
            compare(task.due_time, "15:30");
            compare(findChild(view, "addTaskText").text, "");

            const button = findChild(view, "addButton");
            mouseClick(button);
            compare(Support.storedTaskCount(), before + 1, "blank text adds nothing");
            mouseClick(findChild(view, "addTaskText"));
            typeText("Call Anna");
            mouseClick(button);
            compare(Support.storedTaskCount(), before + 2);
            compare(Support.newestTask().title, "Call Anna");
        }

        // What the text says is marked in the field and shown in the preview;
        // a click on a mark, or Ctrl+Backspace just after it, keeps it as text.
        function test_typedPartsAreMarkedAndCanBeKeptAsText() {
            const view = makeList();
            const field = findChild(view, "addTaskText");
            mouseClick(field);
            typeText("Meet Paris every day p1");
            tryVerify(() => findChild(view, "parsedMark_recurrence") !== null);
            verify(findChild(view, "parsedMark_priority") !== null);
            verify(findChild(view, "preview_recurrence").visible);

            const mark = findChild(view, "parsedMark_recurrence");
            verify(mark.width > 0 && mark.x > 0);
            mouseClick(mark);
            tryVerify(() => findChild(view, "parsedMark_recurrence") === null);
            keyClick(Qt.Key_Backspace, Qt.ControlModifier);
            tryVerify(() => findChild(view, "parsedMark_priority") === null);
            compare(field.text, "Meet Paris every day p1");

            keyClick(Qt.Key_Return);
            const task = Support.newestTask();
            compare(task.title, "Meet Paris every day p1");
            compare(task.recurrence, "none");
            compare(task.priority, 0);
        }

        // From the wide breakpoint on, each line of the list holds two cards'
        // pieces; below it one; back and forth on the same view.
        function test_cardsInTwoColumnsWhenWide() {
            const view = makeList();
            const model = findChild(view, "taskListModel");
            const list = findChild(view, "taskListView");
            const lineWidth = list.width - list.leftMargin - list.rightMargin;
            const line = (i) => { const cell = list.itemAtIndex(i); return cell ? cell.item : null; };
            for (const wide of [true, false, true]) {
                view.viewportWidth = wide ? 1024 : 1023;
                compare(model.columns, wide ? 2 : 1);
                tryVerify(() => line(0) !== null && (line(0).objectName === "pairLine") === wide
                                && line(0).width === lineWidth, 5000,
                          wide ? "two cards side by side" : "one card a line");
                if (wide) {
                    const halves = [findChild(line(0), "leftHalf"), findChild(line(0), "rightHalf")];
                    compare(halves[0].item.m.kind, TaskListModel.GroupHead);
                    compare(halves[1].item.m.kind, TaskListModel.GroupHead);
                    verify(halves[1].x >= lineWidth / 2, "the second card starts right of the middle");
                } else {
                    compare(line(0).m.kind, TaskListModel.GroupHead);
                    compare(line(1).m.kind, TaskListModel.TaskRow);
                }
            }

            // A task of the right-hand card is a full row: a click selects it.
            const piece = findChild(line(1), "rightHalf").item;
            compare(piece.m.kind, TaskListModel.TaskRow);
            const row = findChild(piece, "taskRow_" + piece.m.taskId);
            verify(row.mapToItem(list, 0, 0).x > list.width / 2);
            mouseClick(row, row.width / 2, 12);
            compare(Store.selectedTaskId, piece.m.taskId);
        }

        function test_toggleAndSelect() {
            const view = makeList();
            mouseClick(findChild(view, "addTaskText"));
            typeText("Check me");
            keyClick(Qt.Key_Return);
            const id = Support.newestTask().id;
            let row = null;
            tryVerify(() => (row = findChild(view, "taskRow_" + id)) !== null);

            mouseClick(row, row.width / 2, 12);
            compare(Store.selectedTaskId, id);
            tryVerify(() => row.selected);

            const model = findChild(view, "taskListModel");
            const completedBefore = model.completedCount;
            mouseClick(findChild(row, "checkButton"));
            compare(model.completedCount, completedBefore + 1, "the task moved to the completed section");
            tryVerify(() => findChild(view, "taskRow_" + id) === null);
            compare(Store.selectedTaskId, id, "the check button does not select");
        }

        function test_projectFieldOnlyOnSharedLists() {
            const view = makeList();
            verify(findChild(view, "projectChoice").visible);
            Store.setActiveFilter("overdue");
            verify(!findChild(view, "projectChoice").visible);
        }

        // Narrowing wraps the add form's options; the form stays where it was.
        function test_addFormStaysInPlaceWhenTheWidthChanges() {
            const view = makeList();
            const form = findChild(view, "addForm");
            const top0 = form.mapToItem(view, 0, 0).y;
            const height0 = form.height;
            view.width = 520;
            tryVerify(() => form.height > height0, 5000, "the options wrap");
            tryVerify(() => form.mapToItem(view, 0, 0).y === top0, 5000, "in place after wrapping");
            view.width = 900;
            tryCompare(form, "height", height0);
            tryVerify(() => form.mapToItem(view, 0, 0).y === top0, 5000, "in place after unwrapping");
        }

        // A new list of projects (one renamed, one added) keeps the stored project showing.
        function test_projectChoiceShowsStoredValue() {
            const view = makeList();
            const vm = createTemporaryObject(sidebarComponent, top);
            verify(vm.submitNewProject("Garden"));
            const form = findChild(view, "addTaskForm");
            const garden = form.projectChoices.find(c => c.name === "Garden").id;
            form.project = garden;
            const choice = findChild(view, "projectChoice");
            compare(choice.displayText, "Garden");

            vm.startProjectRename(garden);
            vm.commitProjectRename(garden, "Vegetable garden");
            tryCompare(choice, "displayText", "Vegetable garden");
            verify(vm.submitNewProject("Attic"));
            tryCompare(choice, "displayText", "Vegetable garden");
            compare(form.project, garden);
        }

        // A task the open list does not show is named with its list, and the
        // notice's button goes there with the task selected.
        function test_addedElsewhereNotice() {
            Store.setActiveFilter("today");
            const view = makeList();
            const notice = findChild(view, "addedNotice");
            notice.shownFor = 600000;  // a slow machine may take the notice's few seconds
            mouseClick(findChild(view, "addTaskText"));
            typeText("Water plants");
            keyClick(Qt.Key_Return);
            verify(!notice.visible, "shown where it was added");

            typeText("Call Anna tomorrow 15:00");
            keyClick(Qt.Key_Return);
            const id = Support.newestTask().id;
            tryVerify(() => notice.visible);
            compare(findChild(view, "addedNoticeText").text, "Task added to Next 7 Days");
            mouseClick(findChild(view, "addedNoticeShow"));
            compare(Store.activeFilter, "week");
            compare(Store.selectedTaskId, id);
            verify(!notice.visible);
        }
    }
}
