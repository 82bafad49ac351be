// The focus timer screen: mode bar, dial (glow, track, arc, time and status
// word), controls and the task card. Everything shown comes from
// FocusTimerModel over Store's timer record.
// API: none; reads the timer state from Store.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Vantrel

Rectangle {
    id: root
    color: Theme.background

    FocusTimerModel { id: timer; objectName: "focusTimerModel"; store: Store }

    readonly property color modeColor: timer.mode === "work" ? Theme.shade("rose", 500)
                                     : timer.mode === "shortBreak" ? Theme.shade("emerald", 500) : Theme.shade("sky", 500)
    function selectedText(mode) {
        return mode === "work" ? (Theme.dark ? Theme.shade("rose", 400) : Theme.shade("rose", 600))
             : mode === "shortBreak" ? (Theme.dark ? Theme.shade("emerald", 400) : Theme.shade("emerald", 600))
             : (Theme.dark ? Theme.shade("sky", 400) : Theme.shade("sky", 600))
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ThemeScrollBar {}

        Column {
            id: column
            width: Math.min(448, scroller.width - 64)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(32, (scroller.height - implicitHeight) / 2)
            spacing: 32

            // Mode bar
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(384, column.width)
                height: 44
                radius: 22
                color: Theme.dark ? Theme.shade("zinc", 900) : Theme.shade("zinc", 100)
                Row {
                    anchors { fill: parent; margins: 6 }
                    Repeater {
                        model: [{ mode: "work", text: I18n.strings.work_mode },
                                { mode: "shortBreak", text: I18n.strings.short_break },
                                { mode: "longBreak", text: I18n.strings.long_break }]
                        Rectangle {
                            required property var modelData
                            readonly property bool current: timer.mode === modelData.mode
                            objectName: "mode_" + modelData.mode
                            activeFocusOnTab: true
                            Keys.onSpacePressed: timer.setMode(modelData.mode)
                            Keys.onReturnPressed: timer.setMode(modelData.mode)
                            Keys.onEnterPressed: timer.setMode(modelData.mode)
                            FocusRing { gap: 1 }
                            width: (parent.width) / 3
                            height: parent.height
                            radius: height / 2
                            color: current ? (Theme.dark ? Theme.shade("zinc", 800) : "white") : "transparent"
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData.text
                            Accessible.selectable: true
                            Accessible.selected: current
                            Accessible.onPressAction: timer.setMode(modelData.mode)
                            Behavior on color { ColorAnimation { duration: 200 } }
                            Text {
                                anchors.centerIn: parent
                                text: parent.modelData.text
                                font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                                color: parent.current ? root.selectedText(parent.modelData.mode)
                                     : modeMouse.containsMouse ? (Theme.dark ? Theme.shade("zinc", 200) : Theme.shade("zinc", 800))
                                     : Theme.shade("zinc", 500)
                                Behavior on color { ColorAnimation { duration: 200 } }
                            }
                            MouseArea { id: modeMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                                        onClicked: timer.setMode(parent.modelData.mode) }
                        }
                    }
                }
            }

            // Dial
            Item {
                id: dial
                anchors.horizontalCenter: parent.horizontalCenter
                width: 256; height: 256

                // Glow: a 208 px disc in the mode's colour at 10 % and 40 %
                // opacity, blurred by 40 px. Ten stacked discs from 128 to
                // 288 px, each at the smallest step a colour channel has
                // (1/255), give the same 4 % at the middle fading out over
                // the blur's 80 px, without a shader effect.
                Repeater {
                    model: 10
                    Rectangle {
                        required property int index
                        anchors.centerIn: parent
                        width: 128 + index * 160 / 9
                        height: width
                        radius: width / 2
                        color: Theme.alpha(root.modeColor, 1 / 255)
                        Behavior on color { ColorAnimation { duration: 700 } }
                    }
                }

                Shape {
                    anchors.fill: parent
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeColor: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
                        strokeWidth: 8
                        fillColor: "transparent"
                        PathAngleArc { centerX: 128; centerY: 128; radiusX: timer.radius; radiusY: timer.radius
                                       startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        objectName: "arc"
                        strokeColor: root.modeColor
                        strokeWidth: 8
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        // The remaining part of the interval, from the top clockwise.
                        PathAngleArc {
                            id: arc
                            centerX: 128; centerY: 128; radiusX: timer.radius; radiusY: timer.radius
                            startAngle: -90
                            sweepAngle: 360 * timer.progress
                            Behavior on sweepAngle { NumberAnimation { duration: 1000; easing.type: Easing.Linear } }
                        }
                    }
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Text {
                        objectName: "timeText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: timer.timeText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: timer.timeText + ", " + timer.statusWord
                        font.family: "monospace"; font.pixelSize: 48; font.weight: Font.Bold
                        font.letterSpacing: -2.4
                        color: Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 800)
                    }
                    Text {
                        objectName: "statusWord"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: timer.statusWord.toUpperCase()
                        font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                        font.letterSpacing: 1.2
                        color: Theme.dark ? Theme.shade("zinc", 500) : Theme.shade("zinc", 400)
                    }
                }
            }

            // Controls
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                FocusTimerButton {
                    objectName: "resetButton"
                    anchors.verticalCenter: parent.verticalCenter
                    size: 44
                    icon: "replay"; iconSize: 20
                    baseColor: Theme.dark ? Theme.shade("zinc", 900) : Theme.shade("zinc", 100)
                    iconColor: hovered ? (Theme.dark ? Theme.shade("zinc", 300) : Theme.shade("zinc", 700)) : Theme.shade("zinc", 500)
                    tip: I18n.strings.reset
                    onClicked: timer.reset()
                }
                FocusTimerButton {
                    objectName: timer.running ? "pauseButton" : "startButton"
                    size: 64
                    icon: timer.running ? "pause" : "play_arrow"
                    iconSize: 24
                    iconOffset: timer.running ? 0 : 2
                    baseColor: timer.running ? (hovered ? (Theme.dark ? Theme.shade("zinc", 300) : Theme.shade("zinc", 900))
                                                        : (Theme.dark ? Theme.shade("zinc", 200) : Theme.shade("zinc", 800)))
                                             : (hovered ? Theme.shade("indigo", 700) : Theme.shade("indigo", 600))
                    iconColor: timer.running ? (Theme.dark ? Theme.shade("zinc", 900) : "white") : "white"
                    tip: timer.running ? I18n.strings.pause : I18n.strings.start
                    onClicked: timer.startOrPause()
                }
                Item { width: 44; height: 1 }
            }

            // Task card
            Rectangle {
                objectName: "taskCard"
                width: column.width
                height: card.implicitHeight + 32
                radius: Theme.radiusCard
                color: Theme.dark ? Theme.shade("zinc", 900, 0.4) : Theme.shade("zinc", 50)
                border.width: 1
                border.color: Theme.dark ? Theme.shade("zinc", 800, 0.5) : Theme.shade("zinc", 200, 0.5)
                Column {
                    id: card
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 4
                    Text {
                        visible: timer.hasTask
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: I18n.strings.associated_task.toUpperCase()
                        font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold; font.letterSpacing: 1.2
                        color: Theme.dark ? Theme.shade("zinc", 500) : Theme.shade("zinc", 400)
                    }
                    Text {
                        objectName: "taskTitle"
                        visible: timer.hasTask
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: timer.taskTitle
                        elide: Text.ElideRight
                        property bool mayElide: true  // the user's words
                        font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.DemiBold
                        color: Theme.dark ? Theme.shade("zinc", 200) : Theme.shade("zinc", 800)
                    }
                    Row {
                        visible: timer.hasTask
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 4
                        Icon { name: "check_circle"; size: 14; color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "taskCount"
                            text: I18n.strings.completed_pomodoros + ": " + timer.taskPomodoroCount
                            font.family: Theme.fontFamily; font.pixelSize: 12
                            color: Theme.dark ? Theme.shade("zinc", 400) : Theme.shade("zinc", 500)
                        }
                    }
                    Text {
                        objectName: "noTask"
                        visible: !timer.hasTask
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.strings.no_task_associated
                        font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.Medium
                        color: Theme.dark ? Theme.shade("zinc", 400) : Theme.shade("zinc", 500)
                    }
                    Text {
                        visible: !timer.hasTask
                        width: parent.width
                        topPadding: -2
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: I18n.strings.pomodoro_global_increment_info
                        font.family: Theme.fontFamily; font.pixelSize: 12
                        color: Theme.dark ? Theme.shade("zinc", 500) : Theme.shade("zinc", 400)
                    }
                }
            }
        }
    }
}
