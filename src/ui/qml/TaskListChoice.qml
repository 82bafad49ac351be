// A compact choice of the add form and the detail panel: [{value, text}].
// It is as wide as its longest text, opens a list in the scheme's colours,
// and always shows the stored value, also after its list changed.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

ComboBox {
    id: root
    property string icon
    property color iconColor: Theme.shade("zinc", 400)
    property color textColor: Theme.text
    property color borderColor: Theme.border
    property var choices: []
    property var value
    // The texts are the user's own (project names): they may be cut short.
    property bool userTexts: false
    // What the choice is about ("Priority"), read before the chosen text.
    property string label
    signal chosen(var value)

    Accessible.name: label !== "" ? label + ": " + displayText : displayText

    height: 30
    implicitWidth: leftPadding + rightPadding + Math.ceil(widestText) + 2
    readonly property real widestText: {
        let widest = 0;
        for (const c of root.choices)
            widest = Math.max(widest, metrics.advanceWidth(String(c.text)));
        return widest;
    }
    FontMetrics { id: metrics; font: root.font }

    model: choices
    textRole: "text"
    valueRole: "value"
    // Set by hand rather than bound: a new list of the same length (a project
    // renamed or added) would otherwise leave the first entry showing.
    function showStored() { currentIndex = count > 0 ? Math.max(0, indexOfValue(value)) : -1; }
    onValueChanged: showStored()
    onCountChanged: showStored()
    onModelChanged: { showStored(); Qt.callLater(showStored); }
    Component.onCompleted: showStored()
    onActivated: root.chosen(currentValue)
    font.family: Theme.fontFamily
    font.pixelSize: 12
    leftPadding: icon !== "" ? 28 : 8
    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.raised
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.focusRing : root.borderColor
        Icon { visible: root.icon !== ""; name: root.icon; size: 14; color: root.iconColor
               anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter } }
    }
    contentItem: Text {
        leftPadding: 0
        text: root.displayText
        font: root.font
        color: root.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        property bool mayElide: root.userTexts
    }
    indicator: Icon {
        x: root.width - width - 6
        anchors.verticalCenter: parent.verticalCenter
        name: "expand_more"; size: 16; color: Theme.mutedText
    }
    delegate: ItemDelegate {
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        height: 28
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: modelData.text
            font: root.font
            color: root.currentIndex === index ? Theme.strongText : Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            property bool mayElide: root.userTexts
        }
        background: Rectangle {
            radius: Theme.radiusSmall
            color: highlighted ? Theme.pick(Theme.shade("zinc", 100), Theme.shade("zinc", 800)) : "transparent"
        }
    }
    popup: Popup {
        y: root.height + 2
        width: Math.max(root.width, root.implicitWidth)
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }
        background: Rectangle {
            radius: Theme.radiusButton
            color: Theme.raised
            border.width: 1
            border.color: Theme.pick(Theme.shade("zinc", 200), Theme.shade("zinc", 700))
        }
    }
}
