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
    Component { id: dialogComponent; ConfirmDialog { width: 800; height: 600 } }
    Component {
        id: quickAddWindow
        Window {
            width: 550
            height: 180
            property alias view: view
            QuickAddView { id: view; anchors.fill: parent }
        }
    }

    TestCase {
        name: "QuickAddView"
        when: windowShown

        function init() { Support.reset(); }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function makeView() {
            const view = createTemporaryObject(quickAddComponent, top);
            verify(view);
            tryVerify(() => view.textField.activeFocus, 1000, "the text field has the focus");
            return view;
        }

        function test_enterSavesTheParsedTaskAndHides() {
            const view = makeView();
            const before = Support.storedTaskCount();
            typeText("Call the dentist tomorrow at 10");
            const pill = findChild(view, "quickAddPreview");
            verify(pill.visible);
            verify(findChild(view, "quickAddPreviewDate").visible);
            verify(findChild(view, "quickAddPreviewTime").visible);
            compare(view.controller.previewTime, "10:00");

            keyClick(Qt.Key_Return);
            compare(Support.storedTaskCount(), before + 1);
            const task = Support.newestTask();
            compare(task.title, "Call the dentist");
            compare(task.due_date, "2025-03-11");
            compare(task.due_time, "10:00");
            compare(task.project_id, undefined);
            compare(Support.hiddenWindows, ["quick-add"]);
            compare(view.textField.text, "");
            verify(!pill.visible);
        }

        function test_previewOnlyForFoundDateOrTime() {
            const view = makeView();
            typeText("Buy milk");
            verify(!findChild(view, "quickAddPreview").visible);
            typeText(" 15:30");
            verify(findChild(view, "quickAddPreview").visible);
            verify(!findChild(view, "quickAddPreviewDate").visible, "no date chip for a time alone");
            verify(findChild(view, "quickAddPreviewTime").visible);
        }

        function test_blankTextCannotBeSaved() {
            const view = makeView();
            const before = Support.storedTaskCount();
            typeText("   ");
            const save = findChild(view, "quickAddSave");
            compare(save.opacity, 0.5);
            mouseClick(save);
            keyClick(Qt.Key_Return);
            compare(Support.storedTaskCount(), before);
            compare(Support.hiddenWindows, []);
        }

        function test_escapeAndCloseDiscardTheForm_data() {
            return [{ tag: "Escape", useKey: true }, { tag: "close button", useKey: false }];
        }
        function test_escapeAndCloseDiscardTheForm(data) {
            const view = makeView();
            const before = Support.storedTaskCount();
            typeText("Draft 10:00");
            view.controller.priority = 2;
            view.controller.recurrence = "custom";
            verify(findChild(view, "quickAddInterval").visible);
            if (data.useKey)
                keyClick(Qt.Key_Escape);
            else
                mouseClick(findChild(view, "quickAddClose"));
            compare(Support.hiddenWindows, ["quick-add"]);
            compare(Support.storedTaskCount(), before);
            compare(view.textField.text, "");
            compare(view.controller.priority, 0);
            compare(view.controller.recurrence, "none");
            verify(!findChild(view, "quickAddInterval").visible);
            verify(!findChild(view, "quickAddUntil").visible);
        }

        function test_recurrenceFieldsFollowTheChoice() {
            const view = makeView();
            const choice = findChild(view, "quickAddRecurrence");
            choice.activated(1);  // daily
            compare(view.controller.recurrence, "daily");
            verify(findChild(view, "quickAddUntil").visible);
            verify(!findChild(view, "quickAddInterval").visible);
            choice.activated(5);  // custom
            verify(findChild(view, "quickAddInterval").visible);
        }

        function test_priorityChoiceZeroIsLabelledPriority() {
            const view = makeView();
            const choice = findChild(view, "quickAddPriority");
            compare(choice.displayText, I18n.strings.priority);
            verify(choice.displayText !== I18n.strings.no_priority);
        }

        function test_textFieldHasTheFocusOnEveryShowing() {
            const win = createTemporaryObject(quickAddWindow, top);
            win.show();
            win.requestActivate();
            tryVerify(() => win.view.textField.activeFocus, 2000, "focus at the first showing");
            win.view.forceActiveFocus();
            verify(!win.view.textField.activeFocus);
            win.hide();
            win.show();
            win.requestActivate();
            tryVerify(() => win.view.textField.activeFocus, 2000, "focus again at the next showing");
        }
    }

    TestCase {
        name: "ConfirmDialog"
        when: windowShown

        function init() { Support.reset(); }

        function makeDialog() {
            const dialog = createTemporaryObject(dialogComponent, top);
            verify(dialog);
            verify(!dialog.visible);
            return dialog;
        }

        function test_textsAndDefaults() {
            const dialog = makeDialog();
            Support.showConfirm("a", "", "The task goes for good.");
            verify(dialog.visible);
            compare(findChild(dialog, "confirmTitle").text, I18n.strings.confirm_delete_title);
            compare(findChild(dialog, "confirmMessage").text, "The task goes for good.");
            compare(findChild(dialog, "confirmAccept").text, I18n.strings.confirm);
            compare(findChild(dialog, "confirmCancel").text, I18n.strings.cancel);

            Support.showConfirm("b", "Remove?", "Sure?", "Remove", "Keep");
            compare(findChild(dialog, "confirmTitle").text, "Remove?");
            compare(findChild(dialog, "confirmAccept").text, "Remove");
            compare(findChild(dialog, "confirmCancel").text, "Keep");
            // The opening animation ends at full size and opacity.
            const card = findChild(dialog, "confirmCard");
            tryCompare(card, "opacity", 1);
            tryCompare(card, "scale", 1);
        }

        function test_confirmRunsTheActionOnceAndCloses() {
            const dialog = makeDialog();
            Support.showConfirm("first", "T1", "M1");
            Support.showConfirm("second", "T2", "M2");  // replaces the first
            compare(findChild(dialog, "confirmMessage").text, "M2");
            mouseClick(findChild(dialog, "confirmAccept"));
            verify(!dialog.visible);
            compare(Support.confirmCalls, 1);
            compare(Support.lastConfirmed, "second");
        }

        function test_cancelPaths_data() {
            return [{ tag: "cancel button" }, { tag: "close button" }, { tag: "backdrop" }, { tag: "Escape" }];
        }
        function test_cancelPaths(data) {
            const dialog = makeDialog();
            Support.showConfirm("x", "", "Delete?");
            tryCompare(findChild(dialog, "confirmCard"), "opacity", 1);
            if (data.tag === "cancel button")
                mouseClick(findChild(dialog, "confirmCancel"));
            else if (data.tag === "close button")
                mouseClick(findChild(dialog, "confirmClose"));
            else if (data.tag === "backdrop")
                mouseClick(dialog, 10, 10);
            else
                keyClick(Qt.Key_Escape);
            verify(!dialog.visible);
            compare(Support.confirmCalls, 0);
            compare(Store.confirmDialog.isOpen, false);
        }

        function test_clicksInsideTheCardAndOtherKeysKeepItOpen() {
            const dialog = makeDialog();
            Support.showConfirm("x", "", "Delete?");
            tryCompare(findChild(dialog, "confirmCard"), "opacity", 1);
            mouseClick(findChild(dialog, "confirmMessage"));
            mouseClick(findChild(dialog, "confirmSign"));
            keyClick(Qt.Key_Return);
            verify(dialog.visible);
            compare(Support.confirmCalls, 0);
        }

        function test_focusGoesBackAfterClosing() {
            const field = createTemporaryQmlObject("import QtQuick; TextInput { width: 100; height: 20 }", top);
            field.forceActiveFocus();
            const dialog = makeDialog();
            Support.showConfirm("x", "", "Delete?");
            verify(!field.activeFocus, "the dialog takes the keys while open");
            keyClick(Qt.Key_Escape);
            verify(!dialog.visible);
            verify(field.activeFocus);
        }

        function test_escapeWhileClosedChangesNothing() {
            const dialog = makeDialog();
            keyClick(Qt.Key_Escape);
            verify(!dialog.visible);
            compare(Store.confirmDialog.isOpen, false);
        }
    }

    TestCase {
        name: "AppFrame"
        when: windowShown

        function init() { Support.reset(); }

        function makeFrame(width) {
            const frame = createTemporaryObject(frameComponent, top, { width: width });
            verify(frame);
            tryVerify(() => frame.ready, 5000, "the layout is built");
            verify(!findChild(frame, "loadingScreen").visible);
            waitForRendering(frame);
            return frame;
        }

        function test_screenFollowsTheActiveFilter_data() {
            return [
                { tag: "today", screen: "taskListScreen" },
                { tag: "week", screen: "taskListScreen" },
                { tag: "tag:t1", screen: "taskListScreen" },
                { tag: "no-such-filter", screen: "taskListScreen" },
                { tag: "calendar", screen: "calendarScreen" },
                { tag: "pomodoro", screen: "focusTimerScreen" },
            ];
        }
        function test_screenFollowsTheActiveFilter(data) {
            const frame = makeFrame(1200);
            Store.setActiveFilter(data.tag);
            const loader = findChild(frame, "currentScreen");
            tryVerify(() => loader.item !== null && loader.item.objectName === data.screen, 2000, data.screen);
        }

        function test_wideAndNarrowLayouts() {
            const frame = makeFrame(1200);
            verify(findChild(frame, "sidebarColumn").visible);
            verify(!findChild(frame, "narrowHeader").visible);
            verify(!findChild(frame, "bottomNav").visible);

            frame.width = 1023;
            verify(!findChild(frame, "sidebarColumn").visible);
            compare(findChild(frame, "narrowHeader").height, 56);
            compare(findChild(frame, "bottomNav").height, 64);
            frame.width = 1024;
            verify(findChild(frame, "sidebarColumn").visible, "1024 px is wide");
        }

        function test_drawer() {
            const frame = makeFrame(800);
            const drawer = findChild(frame, "drawer");
            verify(!drawer.visible);
            mouseClick(findChild(frame, "menuButton"));
            verify(drawer.visible);
            compare(findChild(frame, "drawerPanel").width, 320);
            mouseClick(drawer, 700, 400);  // the dimmed area
            verify(drawer.visible, "a click beside the panel does not close the drawer");

            frame.width = 1200;  // wide: the drawer goes with the narrow layout...
            verify(!drawer.visible);
            frame.width = 800;   // ...and comes back with it
            verify(drawer.visible);

            mouseClick(findChild(frame, "drawerClose"));
            verify(!drawer.visible);
        }

        function test_bottomNavigation() {
            const frame = makeFrame(800);
            // The drawer's sidebar has items of the same names.
            const nav = findChild(frame, "bottomNav");
            mouseClick(findChild(nav, "nav_calendar"));
            compare(Store.activeFilter, "calendar");
            mouseClick(findChild(nav, "nav_pomodoro"));
            compare(Store.activeFilter, "pomodoro");
            mouseClick(findChild(nav, "nav_today"));
            compare(Store.activeFilter, "today");
            mouseClick(findChild(nav, "nav_lists"));
            verify(findChild(frame, "drawer").visible);
            compare(Store.activeFilter, "today");
        }

        function test_detailPanelSlot() {
            const frame = makeFrame(1200);
            const panel = findChild(frame, "detailPanel");
            verify(!panel.active);
            Store.setSelectedTaskId("w1");
            verify(panel.active);
            compare(panel.width, 384);
            const screen = findChild(frame, "currentScreen");
            compare(screen.width, 1200 - 256 - 384, "a column beside the screen");

            frame.width = 900;
            compare(panel.width, 384);
            compare(panel.height, 800, "full window height over header and navigation");
            compare(panel.mapToItem(frame, 0, 0).x, 900 - 384, "pinned to the right edge");
            compare(screen.width, 900, "the screen keeps the whole width below it");
            Store.setSelectedTaskId("");
            verify(!panel.active);
        }

        // The search panel is built on the first search; every way in opens
        // it with the keys in its field, and later searches reuse it.
        function test_searchOpensFromEveryWay_data() {
            return [
                { tag: "Ctrl+F", width: 1200 },
                { tag: "header button", width: 800 },
                { tag: "a screen's request", width: 1200 },
            ];
        }
        function test_searchOpensFromEveryWay(data) {
            const frame = makeFrame(data.width);
            verify(!findChild(frame, "searchPanel"), "nothing built before the first search");
            const title = Support.taskById("w1").title;
            if (data.tag === "Ctrl+F")
                keySequence("Ctrl+F");
            else if (data.tag === "header button")
                mouseClick(findChild(frame, "headerSearchButton"));
            else
                frame.openSearch(title);
            const panel = findChild(frame, "searchPanel");
            verify(panel && panel.visible, "the panel shows");
            const field = findChild(panel, "searchField");
            tryVerify(() => field.activeFocus, 2000, "the keys go to the search field");
            if (field.text === "")
                field.text = title;
            compare(field.text, title);
            tryVerify(() => panel.model.total > 0, 2000, "the task is found");
            const results = findChild(panel, "searchResults");
            verify(results.visible);
            verify(results.mapToItem(frame, 0, 0).y > 0);

            keyClick(Qt.Key_Return);
            compare(Store.selectedTaskId, "w1");
            verify(!panel.visible, "opening a result closes the panel");

            frame.openSearch();
            compare(findChild(frame, "searchPanel"), panel, "the same panel serves again");
            verify(panel.visible);
            compare(findChild(panel, "searchField").text, "");
            keyClick(Qt.Key_Escape);
            verify(!panel.visible);
        }

        // The import's dialog is built when an import starts; a file that
        // cannot be read is reported in it, and it closes again.
        function test_importFromTheSidebar() {
            const frame = makeFrame(1200);
            mouseClick(findChild(frame, "importButton"));
            const cancelled = findChild(frame, "importPopup");
            verify(!cancelled || !cancelled.visible, "nothing picked: nothing shown");

            Support.setBackupFile("/nonexistent/vantrel-backup.json");
            mouseClick(findChild(frame, "importButton"));
            const dialog = findChild(frame, "importDialog");
            verify(dialog);
            compare(dialog.controller.state, "failed");
            const popup = findChild(dialog, "importPopup");
            tryVerify(() => popup.opened, 2000, "the dialog shows");
            verify(findChild(dialog, "importDetail").text !== "");
            mouseClick(findChild(dialog, "importClose"));
            tryVerify(() => !popup.visible, 2000, "the dialog closes");
            compare(dialog.controller.state, "idle");
        }

        function test_quickAddWindowShowsOnlyTheForm() {
            const frame = createTemporaryObject(frameComponent, top, { windowLabel: "quick-add", width: 550, height: 180 });
            tryVerify(() => frame.ready);
            verify(findChild(frame, "quickAddView"));
            verify(!findChild(frame, "fullLayout"));
            verify(!findChild(frame, "confirmDialog"));
        }
    }
}
