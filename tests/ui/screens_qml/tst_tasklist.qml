import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 900
    height: 800

    Component { id: listComponent; TaskListView { width: 900; height: 800 } }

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
    }
}
