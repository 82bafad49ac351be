import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Vantrel

Item {
    id: top
    width: 600
    height: 400

    // A choice inside a small clipping box (as in a scrolled form), its owner
    // storing the value (or refusing one), beside a button that counts its
    // clicks and a window shortcut on Escape that must stay quiet while the
    // list is open.
    Component {
        id: choiceComponent
        Item {
            id: form
            anchors.fill: parent
            property int picks: 0
            property int buttonClicks: 0
            property int escapes: 0
            property var stored: 0
            property var refused: -1
            property alias choice: choice
            property alias button: button
            Shortcut { sequence: "Escape"; context: Qt.WindowShortcut; onActivated: ++form.escapes }
            Item {
                x: 20; y: 20; width: 160; height: 30
                clip: true
                ThemeComboBox {
                    id: choice
                    width: 160
                    label: "Priority"
                    choices: [{ value: 0, text: "None" }, { value: 1, text: "Low" }, { value: 2, text: "Medium" },
                              { value: 3, text: "High" }]
                    value: form.stored
                    onChosen: (v) => { ++form.picks; if (v !== form.refused) form.stored = v; }
                }
            }
            Rectangle {
                id: button
                x: 400; y: 300; width: 80; height: 40
                MouseArea { anchors.fill: parent; onClicked: ++form.buttonClicks }
            }
        }
    }

    Component {
        id: flickComponent
        Flickable {
            id: flick
            width: 200; height: 200
            contentHeight: 1000
            property alias bar: bar
            Rectangle { width: 200; height: 1000; color: "#eee" }
            ScrollBar.vertical: ThemeScrollBar { id: bar }
        }
    }

    // An icon button with its tip, which a pointer or the keyboard shows.
    Component {
        id: tipComponent
        Item {
            property alias button: button
            property alias tip: tip
            x: 250; y: 10; width: 100; height: 24
            ThemeIconButton {
                id: button
                anchors.fill: parent
                iconName: "edit"
                accessibleName: "Rename: Garden"
                ThemeToolTip { id: tip; text: "Rename"; delay: 100; visible: parent.hovered || parent.activeFocus }
            }
        }
    }

    // A text field, then an icon button and a text button that count their clicks.
    Component {
        id: buttonsComponent
        Item {
            id: buttons
            anchors.fill: parent
            property int clicks: 0
            property alias field: field
            property alias iconButton: iconButton
            property alias textButton: textButton
            TextInput { id: field; x: 10; y: 10; width: 100; height: 20; activeFocusOnTab: true }
            ThemeIconButton { id: iconButton; x: 10; y: 50; iconName: "close"; accessibleName: "Close"
                              onClicked: ++buttons.clicks }
            ThemeTextButton { id: textButton; x: 60; y: 50; text: "Add"; onClicked: ++buttons.clicks }
        }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function row(form, index) {
            return findChild(form.choice.popup.contentItem, "choiceRow" + index);
        }

        function test_choiceKeys() {
            const form = createTemporaryObject(choiceComponent, top);
            const choice = form.choice;
            choice.forceActiveFocus(Qt.TabFocusReason);
            verify(choice.visualFocus);
            compare(choice.Accessible.role, Accessible.ComboBox);
            compare(choice.Accessible.name, "Priority: None");

            // Closed: Down and Up change the choice at once; a letter finds a
            // text; Home and End go to the ends.
            keyClick(Qt.Key_Down);
            compare(form.stored, 1);
            keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Up);
            compare(form.stored, 0, "no step past the first");
            keyClick(Qt.Key_H);
            compare(choice.displayText, "High");
            compare(choice.Accessible.name, "Priority: High");
            keyClick(Qt.Key_Home);
            compare(form.stored, 0);
            keyClick(Qt.Key_End);
            compare(form.stored, 3);
            compare(form.picks, 5);

            // Each way of opening, then a move and Enter choosing.
            const openers = [[Qt.Key_Space, 0], [Qt.Key_Return, 0], [Qt.Key_Down, Qt.AltModifier]];
            for (const [key, modifiers] of openers) {
                keyClick(key, modifiers);
                tryVerify(() => choice.popup.opened, 1000, "opened by " + key);
                compare(choice.highlightedIndex, choice.currentIndex);
                keyClick(Qt.Key_Up);
                const wanted = choice.highlightedIndex;
                compare(form.stored, wanted + 1, "moving in the list chooses nothing yet");
                keyClick(Qt.Key_Return);
                tryVerify(() => !choice.popup.visible);
                compare(form.stored, wanted);
            }

            // Escape closes without choosing, keeps the keys, and is not the window's.
            keyClick(Qt.Key_Space);
            tryVerify(() => choice.popup.opened);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !choice.popup.visible);
            compare(form.stored, 0);
            verify(choice.activeFocus && choice.visualFocus);
            compare(form.escapes, 0);
            keyClick(Qt.Key_Escape);
            compare(form.escapes, 1, "closed, Escape is the window's again");

            // A pick the owner does not store leaves the stored value shown.
            form.refused = 1;
            keyClick(Qt.Key_Down);
            compare(form.picks, 9);
            tryCompare(choice, "currentIndex", 0);
            compare(choice.Accessible.name, "Priority: None");

            // Tab away closes an open list.
            keyClick(Qt.Key_Space);
            tryVerify(() => choice.popup.opened);
            choice.focus = false;
            tryVerify(() => !choice.popup.visible);
        }

        function test_choiceMouse() {
            const form = createTemporaryObject(choiceComponent, top);
            const choice = form.choice;
            mouseClick(choice);
            tryVerify(() => choice.popup.opened);
            verify(choice.activeFocus && !choice.visualFocus, "a click gives the keys without the ring");

            // The list is drawn over the window, not inside the clipping box,
            // and reads out each choice.
            let third = null;
            tryVerify(() => (third = row(form, 2)) !== null);
            verify(third.mapToItem(top, 0, 0).y > 50, "below the box that clips the choice");
            compare(third.Accessible.name, "Medium");
            mouseMove(third, 5, 5);
            tryCompare(choice, "highlightedIndex", 2);
            mouseClick(third);
            tryVerify(() => !choice.popup.visible);
            compare(form.stored, 2);
            compare(form.picks, 1);

            // A second click on the control closes it again.
            mouseClick(choice);
            tryVerify(() => choice.popup.opened);
            mouseClick(choice);
            tryVerify(() => !choice.popup.visible);

            // A press outside closes the list and still reaches what is there.
            mouseClick(choice);
            tryVerify(() => choice.popup.opened);
            mouseClick(form.button);
            tryVerify(() => !choice.popup.visible);
            compare(form.buttonClicks, 1);
            compare(form.picks, 1);
        }

        function test_choiceListStaysInTheWindow() {
            const form = createTemporaryObject(choiceComponent, top);
            const choice = form.choice;
            choice.parent.y = top.height - 40;   // no room below for four rows
            mouseClick(choice);
            tryVerify(() => choice.popup.opened);
            const list = choice.popup.contentItem;
            const at = list.mapToItem(top, 0, 0);
            verify(at.y + list.height <= top.height);
            verify(at.y + list.height <= choice.mapToItem(top, 0, 0).y, "above the control");
        }

        function test_scrollBarDragsAndShows() {
            const flick = createTemporaryObject(flickComponent, top);
            const bar = flick.bar;
            const handle = findChild(bar, "scrollHandle");
            compare(bar.width, Theme.scrollbarWidth);
            compare(bar.x, flick.width - bar.width);

            // Dragging the handle moves the content by the same fraction of its travel.
            const grab = handle.y + handle.height / 2;
            mousePress(bar, bar.width / 2, grab);
            mouseMove(bar, bar.width / 2, grab + (bar.height - handle.height) / 2, -1, Qt.LeftButton);
            fuzzyCompare(flick.contentY, 400, 10);
            mouseMove(bar, bar.width / 2, bar.height + 100, -1, Qt.LeftButton);
            mouseRelease(bar, bar.width / 2, bar.height + 100);
            verify(flick.atYEnd, "stops at the end");

            // The handle shows under the pointer, and always when asked to.
            mouseMove(flick, 50, 50);
            tryCompare(handle, "opacity", 0, 2000);
            mouseMove(bar, bar.width / 2, 20);
            tryCompare(handle, "opacity", 1);
            mouseMove(flick, 50, 50);
            tryCompare(handle, "opacity", 0, 2000);
            bar.policy = ScrollBar.AlwaysOn;
            tryCompare(handle, "opacity", 1);
        }

        function test_buttons_data() {
            return [{ tag: "icon", button: "iconButton", said: "Close" },
                    { tag: "text", button: "textButton", said: "Add" }];
        }
        // A button by pointer, Space, Return, Enter and a screen reader; a click leaves the
        // keyboard where it was, Tab brings it there with the ring.
        function test_buttons(data) {
            const form = createTemporaryObject(buttonsComponent, top);
            const button = form[data.button];
            compare(button.Accessible.role, Accessible.Button);
            compare(button.Accessible.name, data.said);

            form.field.forceActiveFocus();
            mouseClick(button);
            compare(form.clicks, 1);
            verify(form.field.activeFocus, "a click does not take the focus");

            button.forceActiveFocus(Qt.TabFocusReason);
            verify(button.visualFocus);
            verify(findChild(button, "focusRing").visible);
            for (const key of [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter])
                keyClick(key);
            compare(form.clicks, 4);
            button.Accessible.pressAction();
            compare(form.clicks, 5, "a screen reader presses it");
        }

        // A blocked button looks dimmed but stays in the Tab chain with its name.
        function test_blockedButtonKeepsItsTabStop() {
            const form = createTemporaryObject(buttonsComponent, top);
            const button = form.textButton;
            button.blocked = true;
            compare(button.opacity, 0.5);
            form.field.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Tab);
            verify(button.activeFocus && button.visualFocus);
            compare(button.Accessible.name, "Add");
        }

        function test_toolTipOnHoverAndFocus() {
            const owner = createTemporaryObject(tipComponent, top);
            const tip = owner.tip;
            compare(owner.button.Accessible.name, "Rename: Garden");

            // Under the pointer, after its delay; no room above the owner:
            // below it instead, centred, inside the window.
            mouseMove(owner.button, 10, 10);
            verify(!tip.opened, "not at once");
            tryVerify(() => tip.opened);
            const bubble = findChild(tip.contentItem.parent, "toolTipBubble") ?? tip.background;
            const at = bubble.mapToItem(top, 0, 0);
            verify(at.y >= owner.y + owner.height);
            fuzzyCompare(at.x + bubble.width / 2, owner.x + owner.width / 2, 1);
            compare(tip.contentItem.text, "Rename");
            mouseMove(top, 5, 390);
            tryVerify(() => !tip.visible);

            // The keyboard shows it too, above the owner where there is room.
            owner.y = 200;
            owner.button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => tip.opened);
            verify(tip.background.mapToItem(top, 0, 0).y + tip.background.height <= owner.y, "above the owner");
            owner.button.focus = false;
            tryVerify(() => !tip.visible);
        }
    }
}
