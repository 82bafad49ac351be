import QtQuick
import QtTest
import Vantrel
import VantrelTest

Item {
    id: top
    width: 1200
    height: 800

    Component {
        id: sidebarWithDialog
        Item {
            width: 1200; height: 800
            property alias sidebar: bar
            Sidebar { id: bar; width: 256; height: parent.height }
            ConfirmDialog { anchors.fill: parent }
        }
    }
    Component { id: frameComponent; AppFrame { width: 800; height: 700 } }

    TestCase {
        name: "Sidebar"
        when: windowShown

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function init() { Support.reset(); }

        function makeSidebar() {
            const host = createTemporaryObject(sidebarWithDialog, top);
            verify(host);
            return host;
        }

        // Adds a project through the form and answers its row.
        function addProject(host, name) {
            const model = findChild(host.sidebar, "sidebarModel");
            mouseClick(findChild(host.sidebar, "addProjectButton"));
            tryVerify(() => findChild(host.sidebar, "newName") && findChild(host.sidebar, "newName").activeFocus);
            typeText(name);
            keyClick(Qt.Key_Return);
            verify(!model.newProjectFormOpen);
            for (let i = 0; i < model.projects.count; ++i) {
                const row = model.projects.get(i);
                if (row.name === name)
                    return row;
            }
            fail("project " + name + " not listed");
        }

        function test_renameWithEnterAndEscape() {
            const host = makeSidebar();
            const row = addProject(host, "Zeta");
            let item = null;
            tryVerify(() => (item = findChild(host.sidebar, "project_" + row.id)) !== null, 5000, "the new row");
            waitForRendering(host);
            mouseClick(findChild(item, "renameButton"));
            tryVerify(() => findChild(item, "renameField") && findChild(item, "renameField").activeFocus);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            typeText("Omega");
            keyClick(Qt.Key_Return);
            // The tree re-sorts (its rows may be built anew), so the row is
            // looked up again until it shows the new name, and the click waits
            // for a frame: rows just built are placed when the column is laid
            // out, not before.
            tryVerify(() => {
                item = findChild(host.sidebar, "project_" + row.id);
                const name = item ? findChild(item, "projectName") : null;
                return name !== null && name.text === "Omega";
            }, 5000, "the renamed row");
            waitForRendering(host);

            mouseClick(findChild(item, "renameButton"));
            tryVerify(() => findChild(item, "renameField") && findChild(item, "renameField").activeFocus);
            typeText("lost");
            keyClick(Qt.Key_Escape);
            tryVerify(() => !findChild(item, "renameField"));
            compare(findChild(item, "projectName").text, "Omega");
        }

        // Only the project rows in or near view are built; scrolling to the
        // end builds the last one and lets go of the first.
        function test_manyProjectsBuiltAsTheyComeIntoView() {
            const host = makeSidebar();
            const model = findChild(host.sidebar, "sidebarModel");
            const before = model.projects.count;
            for (let i = 0; i < 50; ++i)
                verify(model.submitNewProject("Bulk " + (100 + i)));
            const ids = [];
            for (let i = 0; i < model.projects.count; ++i) {
                if (model.projects.get(i).name.startsWith("Bulk "))
                    ids.push(model.projects.get(i).id);
            }
            const first = model.projects.get(0).id;
            const last = model.projects.get(model.projects.count - 1).id;
            tryVerify(() => findChild(host.sidebar, "project_" + first) !== null);
            verify(findChild(host.sidebar, "project_" + last) === null, "a row far below the view is not built");

            const flick = findChild(host.sidebar, "sidebarScrollBar").parent;
            tryVerify(() => flick.contentHeight > 50 * 36, 5000, "the column has laid out every row");
            flick.contentY = flick.contentHeight - flick.height;
            tryVerify(() => findChild(host.sidebar, "project_" + last) !== null, 5000);
            tryVerify(() => findChild(host.sidebar, "project_" + first) === null, 5000);
            mouseClick(findChild(findChild(host.sidebar, "project_" + last), "projectName"));
            tryCompare(Store, "activeFilter", last);

            // The other tests expect the projects they had.
            for (const id of ids) {
                model.requestDeleteProject(id);
                Store.confirmDialogAccept();
            }
            compare(model.projects.count, before);
        }

        function test_deleteWithCancelAndConfirm() {
            const host = makeSidebar();
            const model = findChild(host.sidebar, "sidebarModel");
            const row = addProject(host, "Doomed");
            const before = model.projects.count;
            const item = findChild(host.sidebar, "project_" + row.id);

            mouseClick(findChild(item, "deleteButton"));
            tryVerify(() => Store.confirmDialog.isOpen);
            mouseClick(findChild(host, "confirmCancel"));
            verify(!Store.confirmDialog.isOpen);
            compare(model.projects.count, before);

            mouseClick(findChild(item, "deleteButton"));
            tryVerify(() => Store.confirmDialog.isOpen);
            mouseClick(findChild(host, "confirmAccept"));
            tryCompare(model.projects, "count", before - 1);
        }

        // Every text an item and its descendants draw.
        function drawnTexts(item) {
            let out = item.text !== undefined && item.font !== undefined ? [String(item.text)] : [];
            for (let i = 0; i < item.children.length; ++i)
                out = out.concat(drawnTexts(item.children[i]));
            return out;
        }

        // The flags are drawn, not written in a colour emoji font, while a
        // screen reader still reads the flag and the code.
        function test_languageChoiceDrawsItsFlags() {
            const host = makeSidebar();
            const choice = findChild(host.sidebar, "languageChoice");
            verify(choice);
            compare(choice.Accessible.name, "🇬🇧 EN");
            compare(findChild(choice, "languageFlag").code, "en");
            const plain = (texts) => !texts.some(t => /[^\x00-\x7f]/.test(t));
            verify(drawnTexts(choice).includes("EN"));
            verify(plain(drawnTexts(choice)), "no emoji drawn");

            mouseClick(choice);
            tryVerify(() => choice.popup.opened);
            const codes = ["it", "en", "es", "fr", "de"];
            for (let i = 0; i < codes.length; ++i) {
                const row = findChild(choice.popup.contentItem, "choiceRow" + i);
                compare(row.Accessible.name, ["🇮🇹 IT", "🇬🇧 EN", "🇪🇸 ES", "🇫🇷 FR", "🇩🇪 DE"][i]);
                compare(findChild(row, "languageFlag").code, codes[i]);
                verify(drawnTexts(row.contentItem).includes(codes[i].toUpperCase()));
                verify(plain(drawnTexts(row.contentItem)), "no emoji drawn in row " + i);
            }

            // A letter finds the code it starts with.
            keyClick(Qt.Key_D);
            keyClick(Qt.Key_Return);
            compare(Store.language, "de");
            compare(choice.Accessible.name, "🇩🇪 DE");
            compare(findChild(choice, "languageFlag").code, "de");
        }

        function test_choosingAListClosesTheDrawer() {
            const frame = createTemporaryObject(frameComponent, top);
            tryVerify(() => findChild(frame, "fullLayout") !== null, 5000);
            frame.drawerOpen = true;
            const drawer = findChild(frame, "drawer");
            tryVerify(() => findChild(drawer, "nav_inbox") !== null);
            // Opening a form is not a choice: the drawer stays.
            mouseClick(findChild(drawer, "addProjectButton"));
            verify(frame.drawerOpen);
            mouseClick(findChild(drawer, "nav_inbox"));
            compare(Store.activeFilter, "inbox");
            verify(!frame.drawerOpen);
        }
    }
}
