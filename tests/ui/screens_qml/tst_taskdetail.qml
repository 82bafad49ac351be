import QtQuick
import QtTest
import Vantrel
import VantrelTest
import ScreensTest

Item {
    id: top
    width: 1200
    height: 800

    Component {
        id: panelComponent
        Item {
            width: 1200; height: 800
            property alias panel: panel
            TaskListView { id: list; width: 800; height: 800; objectName: "list" }
            TaskDetailPanel { id: panel; x: 800; width: 384; height: 800 }
        }
    }

    TestCase {
        name: "TaskDetailPanel"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function init() { Support.reset(); Store.setActiveFilter("inbox"); }

        function makePanelWithTask(host) {
            mouseClick(findChild(host, "addTaskText"));
            typeText("Draft");
            keyClick(Qt.Key_Return);
            Store.setSelectedTaskId(Support.newestTask().id);
            tryVerify(() => host.panel.open);
            return Support.newestTask().id;
        }

        function test_titleTypingFollowsInTheList() {
            const host = createTemporaryObject(panelComponent, top);
            const id = makePanelWithTask(host);
            const title = findChild(host.panel, "titleField");
            mouseClick(title, title.width - 2, 5);
            keyClick(Qt.Key_End);
            typeText(" v2");
            compare(Support.newestTask().title, "Draft v2");
            // The list's rows are built as it lays itself out: wait for this one.
            let row = null;
            tryVerify(() => (row = findChild(host, "taskRow_" + id)) !== null, 5000, "the task's row");
            tryCompare(findChild(row, "title"), "text", "Draft v2");
        }

        function test_oversizedDropShowsTheMessageAndStoresNothing() {
            const host = createTemporaryObject(panelComponent, top);
            makePanelWithTask(host);
            const before = Store.revision;
            host.panel.dropUrls([Files.make("big.bin", 3 * 1000 * 1000)]);
            const message = findChild(host.panel, "sizeMessage");
            tryVerify(() => message.visible);
            compare(findChild(host.panel, "sizeMessageText").text, I18n.strings.file_size_error);
            compare(Store.revision, before, "no attachment was stored");
            mouseClick(findChild(host.panel, "sizeMessageOk"));
            tryVerify(() => !message.visible);

            host.panel.dropUrls([Files.make("a.txt", 10), Files.make("b.txt", 20)]);
            verify(!message.visible);
            verify(Store.revision > before);
        }

        // Each added subtask pushes the field down; it stays in view.
        function test_subtaskFieldStaysInViewAfterAdding() {
            const host = createTemporaryObject(panelComponent, top);
            host.panel.height = 420;
            makePanelWithTask(host);
            const field = findChild(host.panel, "newSubtaskField");
            field.input.forceActiveFocus();
            for (let i = 0; i < 12; ++i) {
                typeText("s" + i);
                keyClick(Qt.Key_Return);
                // In view once the rows are laid out again.
                tryVerify(() => {
                    const y = field.mapToItem(host.panel, 0, 0).y;
                    return y >= 56 && y + field.height <= host.panel.height - 68;
                }, 5000, "field in view after " + (i + 1));
            }
            verify(field.input.activeFocus);
        }

        // A click below the last line of the notes still starts typing there.
        function test_clickAnywhereInTheNotesBox() {
            const host = createTemporaryObject(panelComponent, top);
            makePanelWithTask(host);
            const box = findChild(host.panel, "notesBox");
            mouseClick(box, box.width - 10, box.height - 6);
            verify(findChild(host.panel, "notesEdit").activeFocus);
            typeText("x");
            tryCompare(findChild(host.panel, "notesEdit"), "text", "x");
        }

        function test_closeButtonClosesThePanel() {
            const host = createTemporaryObject(panelComponent, top);
            makePanelWithTask(host);
            mouseClick(findChild(host.panel, "closeButton"));
            compare(Store.selectedTaskId, "");
            verify(!host.panel.open);
        }
    }
}
