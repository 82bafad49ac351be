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
            const row = findChild(host, "taskRow_" + id);
            compare(findChild(row, "title").text, "Draft v2");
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

        function test_closeButtonClosesThePanel() {
            const host = createTemporaryObject(panelComponent, top);
            makePanelWithTask(host);
            mouseClick(findChild(host.panel, "closeButton"));
            compare(Store.selectedTaskId, "");
            verify(!host.panel.open);
        }
    }
}
