import QtQuick
import QtTest
import Vantrel

Item {
    id: top
    width: 600
    height: 400

    // A choice inside a small clipping box (as in a scrolled form), its owner
    // keeping the index, beside a button that counts its clicks and a window
    // shortcut on Escape that must stay quiet while the list is open.
    Component {
        id: choiceComponent
        Item {
            id: form
            anchors.fill: parent
            property int picks: 0
            property int buttonClicks: 0
            property int escapes: 0
            property alias choice: choice
            property alias button: button
            Shortcut { sequence: "Escape"; context: Qt.WindowShortcut; onActivated: ++form.escapes }
            Item {
                x: 20; y: 20; width: 160; height: 30
                clip: true
                VChoice {
                    id: choice
                    width: 160; height: 30
                    texts: ["None", "Low", "Medium", "High"]
                    currentIndex: 0
                    onActivated: (i) => { ++form.picks; currentIndex = i; }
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
            VScrollBar { id: bar; flickable: flick }
        }
    }

    Component {
        id: tipComponent
        Item {
            property alias tip: tip
            x: 250; y: 10; width: 100; height: 20
            VToolTip { id: tip; visible: false; text: "Rename"; delay: 100 }
        }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function row(form, index) {
            return findChild(form.choice.listLayer, "choiceRow" + index);
        }

        function test_choiceKeys() {
            const form = createTemporaryObject(choiceComponent, top);
            const choice = form.choice;
            choice.forceActiveFocus(Qt.TabFocusReason);
            verify(choice.visualFocus);

            // Closed: Down and Up change the choice at once; a letter finds a text.
            keyClick(Qt.Key_Down);
            compare(choice.currentIndex, 1);
            keyClick(Qt.Key_Up);
            keyClick(Qt.Key_Up);
            compare(choice.currentIndex, 0, "no step past the first");
            keyClick(Qt.Key_H);
            compare(choice.displayText, "High");
            compare(form.picks, 3);

            // Each way of opening, then a move and Enter choosing.
            const openers = [[Qt.Key_Space, 0], [Qt.Key_Return, 0], [Qt.Key_Down, Qt.AltModifier]];
            for (const [key, modifiers] of openers) {
                keyClick(key, modifiers);
                verify(choice.opened, "opened by " + key);
                compare(choice.highlightedIndex, choice.currentIndex);
                keyClick(Qt.Key_Up);
                const wanted = choice.highlightedIndex;
                compare(choice.currentIndex, wanted + 1, "moving in the list chooses nothing yet");
                keyClick(Qt.Key_Return);
                verify(!choice.opened);
                compare(choice.currentIndex, wanted);
            }

            // Escape closes without choosing, keeps the keys, and is not the window's.
            keyClick(Qt.Key_Space);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Escape);
            verify(!choice.opened);
            compare(choice.currentIndex, 0);
            verify(choice.activeFocus && choice.visualFocus);
            compare(form.escapes, 0);
            keyClick(Qt.Key_Escape);
            compare(form.escapes, 1, "closed, Escape is the window's again");

            // Tab away closes an open list.
            keyClick(Qt.Key_Space);
            choice.focus = false;
            verify(!choice.opened);
        }

        function test_choiceMouse() {
            const form = createTemporaryObject(choiceComponent, top);
            const choice = form.choice;
            mouseClick(choice);
            verify(choice.opened);
            verify(choice.activeFocus && !choice.visualFocus, "a click gives the keys without the ring");

            // The list is drawn over the window, not inside the clipping box.
            const list = findChild(choice.listLayer, "choiceList");
            compare(list.parent.parent, choice.Window.contentItem);
            let third = null;
            tryVerify(() => (third = row(form, 2)) !== null);
            verify(third.mapToItem(top, 0, 0).y > 50, "below the box that clips the choice");
            mouseMove(third, 5, 5);
            compare(choice.highlightedIndex, 2);
            mouseClick(third);
            verify(!choice.opened);
            compare(choice.currentIndex, 2);
            compare(form.picks, 1);

            // A second click on the control closes it again.
            mouseClick(choice);
            verify(choice.opened);
            mouseClick(choice);
            verify(!choice.opened);

            // A press outside closes the list and still reaches what is there.
            mouseClick(choice);
            mouseClick(form.button);
            verify(!choice.opened);
            compare(form.buttonClicks, 1);
            compare(form.picks, 1);
        }

        function test_choiceListStaysInTheWindow() {
            const form = createTemporaryObject(choiceComponent, top);
            const choice = form.choice;
            choice.parent.y = top.height - 40;   // no room below for four rows
            mouseClick(choice);
            const list = findChild(choice.listLayer, "choiceList");
            verify(list.y + list.height <= top.height);
            verify(list.y + list.height <= choice.mapToItem(top, 0, 0).y, "above the control");
        }

        function test_scrollBarPagesAndDrags() {
            const flick = createTemporaryObject(flickComponent, top);
            const bar = flick.bar;
            const handle = findChild(bar, "scrollHandle");
            compare(bar.x, flick.width - Theme.scrollbarWidth);
            compare(handle.height, 0.2 * (bar.height - 4));

            // A press on the track below the handle moves one page down, above it one up.
            mouseClick(bar, bar.width / 2, bar.height - 5);
            compare(flick.contentY, 200);
            mouseClick(bar, bar.width / 2, 5);
            compare(flick.contentY, 0);

            // Dragging the handle moves the content by the same fraction of its travel.
            const grab = handle.y + handle.height / 2;
            mousePress(bar, bar.width / 2, grab);
            mouseMove(bar, bar.width / 2, grab + (bar.height - 4 - handle.height) / 2, -1, Qt.LeftButton);
            fuzzyCompare(flick.contentY, 400, 6);
            mouseMove(bar, bar.width / 2, bar.height + 100, -1, Qt.LeftButton);
            mouseRelease(bar, bar.width / 2, bar.height + 100);
            compare(flick.contentY, 800, "stops at the end");
            verify(flick.atYEnd);

            // The wheel over the bar scrolls the content.
            mouseWheel(bar, bar.width / 2, 100, 0, 120);
            tryVerify(() => flick.contentY < 800);

            // The handle shows under the pointer, and always when asked to.
            mouseMove(flick, 50, 50);
            tryCompare(handle, "opacity", 0, 2000);
            bar.alwaysOn = true;
            tryCompare(handle, "opacity", 0.75);
        }

        function test_toolTipAfterItsDelayOverTheWindow() {
            const owner = createTemporaryObject(tipComponent, top);
            const bubble = findChild(owner.tip, "toolTipBubble");
            owner.tip.visible = true;
            verify(!bubble.visible, "not at once");
            tryVerify(() => bubble.visible);
            compare(bubble.parent, owner.Window.contentItem);
            // No room above the owner: it shows below instead, centred.
            verify(bubble.y >= owner.y + owner.height);
            fuzzyCompare(bubble.x + bubble.width / 2, owner.x + owner.width / 2, 1);
            owner.tip.visible = false;
            verify(!bubble.visible);

            owner.y = 200;
            owner.tip.visible = true;
            tryVerify(() => bubble.visible);
            verify(bubble.y + bubble.height <= owner.y, "above the owner where there is room");
        }
    }
}
