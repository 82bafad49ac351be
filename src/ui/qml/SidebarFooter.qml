// The sidebar's footer: focus-timer entry, language, account area, calendar
// accounts, backup export and import, the two links and the rights notice.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Rectangle {
    id: root
    required property var sidebar
    signal exportClicked()
    implicitHeight: column.implicitHeight + 24
    color: Theme.dark ? Theme.shade("zinc", 900, 0.4) : Theme.shade("zinc", 100, 0.6)

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.border }

    Column {
        id: column
        x: 12; y: 12
        width: parent.width - 24
        spacing: 8

        // Focus timer entry
        Rectangle {
            objectName: "nav_pomodoro"
            activeFocusOnTab: true
            Keys.onSpacePressed: root.sidebar.select("pomodoro")
            Keys.onReturnPressed: root.sidebar.select("pomodoro")
            FocusRing {}
            readonly property bool current: root.sidebar.activeFilter === "pomodoro"
            width: parent.width; height: 36
            radius: Theme.radiusButton
            Accessible.role: Accessible.Button
            Accessible.name: I18n.strings.pomodoro_timer ?? ""
            Accessible.checkable: true
            Accessible.checked: current
            Accessible.onPressAction: root.sidebar.select("pomodoro")
            color: current ? Theme.shade("indigo", 600)
                           : pomoMouse.containsMouse ? (Theme.dark ? Theme.shade("zinc", 800, 0.5) : Theme.shade("zinc", 200, 0.5)) : "transparent"
            Row {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 12
                Icon { name: "schedule"; size: 18; anchors.verticalCenter: parent.verticalCenter
                       color: parent.parent.current ? "white" : Theme.mutedText }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.strings.pomodoro_timer
                    font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: Font.Medium
                    color: parent.parent.current ? "white" : Theme.mutedText
                }
            }
            MouseArea { id: pomoMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                        onClicked: root.sidebar.select("pomodoro") }
        }

        // Language
        Item {
            width: parent.width; height: 30
            Text {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                text: "LANGUAGE"
                font.family: Theme.fontFamily; font.pixelSize: 10; font.weight: Font.DemiBold; font.letterSpacing: 0.8
                color: Theme.shade("zinc", 400)
            }
            ThemeComboBox {
                objectName: "languageChoice"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 92; height: 28
                // The flags are drawn, not set in a colour emoji font; the
                // names read out stay the flag and the code.
                choices: [
                    { value: "it", text: "🇮🇹 IT", shown: "IT", flag: "it" },
                    { value: "en", text: "🇬🇧 EN", shown: "EN", flag: "en" },
                    { value: "es", text: "🇪🇸 ES", shown: "ES", flag: "es" },
                    { value: "fr", text: "🇫🇷 FR", shown: "FR", flag: "fr" },
                    { value: "de", text: "🇩🇪 DE", shown: "DE", flag: "de" }
                ]
                value: Store.language
                onChosen: (v) => root.sidebar.setLanguage(v)
            }
        }

        // Account
        Loader {
            width: parent.width
            // Without a configured cloud only the note below shows.
            active: root.sidebar.signedIn || root.sidebar.cloudConfigured
            visible: active
            sourceComponent: root.sidebar.signedIn ? signedInCard
                           : root.sidebar.signingIn ? signingInCard : signInButton
        }
        Text {
            objectName: "accountNote"
            width: parent.width
            visible: text !== ""
            text: root.sidebar.accountNote
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily; font.pixelSize: 10
            color: Theme.mutedText
        }

        // Calendar accounts (CalDAV): the entry that opens the form, then
        // the status line with Sync while connected.
        Column {
            width: parent.width
            spacing: 4
            visible: CalDav !== null
            Button {
                objectName: "calDavAccounts"
                width: parent.width; height: 34
                flat: true
                leftPadding: 12
                text: I18n.more.caldav_accounts ?? ""
                font.family: Theme.fontFamily; font.pixelSize: 13
                contentItem: Row {
                    spacing: 12
                    Icon { name: "event"; size: 18; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: I18n.more.caldav_accounts ?? ""
                           font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.mutedText }
                }
                background: Rectangle {
                    radius: Theme.radiusButton
                    color: parent.hovered ? (Theme.dark ? Theme.shade("zinc", 800, 0.5) : Theme.shade("zinc", 200, 0.5)) : "transparent"
                }
                FocusRing { radius: Theme.radiusButton + gap }
                onClicked: calDavForm.open()
                Accessible.onPressAction: calDavForm.open()
            }
            Item {
                width: parent.width; height: 26
                visible: CalDav !== null && CalDav.connected
                Label {
                    objectName: "calDavStatus"
                    anchors { left: parent.left; leftMargin: 12; right: calDavSync.left; rightMargin: 6
                              verticalCenter: parent.verticalCenter }
                    text: CalDav ? CalDav.statusText : ""
                    elide: Text.ElideRight
                    property bool mayElide: true  // a short reason; the whole text is read out
                    font.family: Theme.fontFamily; font.pixelSize: 10
                    color: Theme.mutedText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ThemeTextButton {
                    id: calDavSync
                    objectName: "calDavSync"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    implicitHeight: 24
                    leftPadding: 8; rightPadding: 8
                    outlined: true
                    text: I18n.more.caldav_sync ?? ""
                    font.pixelSize: 11
                    // During a pass, one more follows it.
                    onClicked: CalDav.syncNow()
                }
            }
            // The form is built when first opened.
            Loader {
                id: calDavForm
                function open() {
                    if (!item)
                        setSource(Qt.resolvedUrl("CalDavDialog.qml"));
                    item.open();
                }
            }
        }

        // Backup export
        Rectangle {
            objectName: "exportButton"
            activeFocusOnTab: true
            Keys.onSpacePressed: root.exportClicked()
            Keys.onReturnPressed: root.exportClicked()
            FocusRing {}
            // A long name (German) takes a second line rather than running out of the sidebar.
            width: parent.width; height: Math.max(34, exportText.implicitHeight + 12)
            radius: Theme.radiusButton
            Accessible.role: Accessible.Button
            Accessible.name: I18n.strings.export_data ?? ""
            Accessible.onPressAction: root.exportClicked()
            color: exportMouse.containsMouse ? (Theme.dark ? Theme.shade("zinc", 800, 0.5) : Theme.shade("zinc", 200, 0.5)) : "transparent"
            Row {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 12
                Icon { id: exportIcon; name: "download"; size: 18; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter }
                Text { id: exportText
                       width: parent.parent.width - 12 - exportIcon.width - parent.spacing - 8
                       anchors.verticalCenter: parent.verticalCenter; text: I18n.strings.export_data
                       wrapMode: Text.Wrap
                       font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.mutedText }
            }
            MouseArea { id: exportMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                        onClicked: root.exportClicked() }
        }

        // Backup import
        Rectangle {
            objectName: "importButton"
            width: parent.width; height: 34
            radius: Theme.radiusButton
            color: importMouse.containsMouse ? (Theme.dark ? Theme.shade("zinc", 800, 0.5) : Theme.shade("zinc", 200, 0.5)) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: I18n.more.import_backup ?? ""
            Accessible.onPressAction: importer.start()
            Row {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                spacing: 12
                Icon { name: "upload"; size: 18; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter }
                Text { anchors.verticalCenter: parent.verticalCenter; text: I18n.more.import_backup ?? ""
                       font.family: Theme.fontFamily; font.pixelSize: 13; color: Theme.mutedText }
            }
            MouseArea { id: importMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                        onClicked: importer.start() }
            // The import's dialog is built when an import starts.
            Loader {
                id: importer
                function start() {
                    if (!item)
                        setSource(Qt.resolvedUrl("ImportDialog.qml"), { objectName: "importDialog" });
                    item.start();
                }
            }
        }

        // Start at login
        Switch {
            id: startAtLogin
            objectName: "startAtLogin"
            width: parent.width; height: 34
            leftPadding: 12; rightPadding: 12
            spacing: 12
            // Pointer clicks leave the focus where it was, as on the other entries.
            focusPolicy: Qt.TabFocus
            text: I18n.more.start_at_login ?? ""
            checked: Host.startAtLogin
            // The host says what holds after the change (it may not be made).
            onToggled: {
                Host.startAtLogin = checked;
                checked = Qt.binding(() => Host.startAtLogin);
            }
            font.family: Theme.fontFamily; font.pixelSize: 13
            background: Rectangle {
                radius: Theme.radiusButton
                color: startAtLogin.hovered ? (Theme.dark ? Theme.shade("zinc", 800, 0.5) : Theme.shade("zinc", 200, 0.5)) : "transparent"
            }
            indicator: Rectangle {
                x: startAtLogin.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 30; height: 18; radius: 9
                color: startAtLogin.checked ? Theme.accent : (Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 300))
                Rectangle {
                    x: startAtLogin.checked ? parent.width - width - 2 : 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14; height: 14; radius: 7
                    color: "white"
                }
            }
            contentItem: Text {
                leftPadding: startAtLogin.indicator.width + startAtLogin.spacing
                text: startAtLogin.text
                font: startAtLogin.font
                color: Theme.mutedText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            FocusRing { radius: Theme.radiusButton + gap }
        }

        // Links and notice
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            SidebarLink { text: root.sidebar.homePageHost; onClicked: root.sidebar.openHomePage() }
            Text { text: "•"; font.family: Theme.fontFamily; font.pixelSize: 10; color: Theme.shade("zinc", 400) }
            SidebarLink { text: I18n.strings.privacy_compliance; onClicked: root.sidebar.openPrivacyPage() }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.sidebar.rightsNotice
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily; font.pixelSize: 9
            color: Theme.shade("zinc", 400)
        }
    }

    Component {
        id: signInButton
        Rectangle {
            objectName: "signInButton"
            height: 36
            radius: Theme.radiusButton
            Accessible.role: Accessible.Button
            Accessible.name: I18n.strings.login_google ?? ""
            Accessible.onPressAction: root.sidebar.signIn()
            color: signInMouse.containsMouse ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 50)) : Theme.raised
            border.width: 1
            border.color: Theme.border
            Row {
                anchors.centerIn: parent
                spacing: 8
                Icon { name: "login"; size: 16; color: Theme.text; anchors.verticalCenter: parent.verticalCenter }
                Text { anchors.verticalCenter: parent.verticalCenter; text: I18n.strings.login_google
                       font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.text }
            }
            MouseArea { id: signInMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                        onClicked: root.sidebar.signIn() }
        }
    }

    Component {
        id: signingInCard
        Rectangle {
            objectName: "signingInCard"
            height: 36
            radius: Theme.radiusButton
            color: Theme.raised
            border.width: 1
            border.color: Theme.border
            Row {
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 6
                Icon {
                    name: "sync"; size: 14; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter
                    RotationAnimation on rotation { from: 360; to: 0; duration: 1000; loops: Animation.Infinite }
                }
                Text {
                    width: 150
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sidebar.signingInText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily; font.pixelSize: 11; color: Theme.mutedText
                }
            }
            ThemeTextButton {
                objectName: "cancelSignIn"
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                outlined: true
                height: 24
                text: root.sidebar.cancelText
                onClicked: root.sidebar.cancelSignIn()
            }
        }
    }

    Component {
        id: signedInCard
        Rectangle {
            objectName: "accountCard"
            height: problemText.visible ? 78 : 64
            radius: Theme.radiusCard
            color: Theme.raised
            border.width: 1
            border.color: Theme.border
            Row {
                x: 10; y: 8
                spacing: 8
                Item {
                    width: 24; height: 24
                    Image {
                        id: avatar
                        anchors.fill: parent
                        source: root.sidebar.avatarUrl
                        visible: root.sidebar.avatarUrl !== "" && status === Image.Ready
                        fillMode: Image.PreserveAspectCrop
                        Accessible.name: "Avatar"
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        visible: !avatar.visible
                        color: Theme.shade("indigo", 600)
                        Text { anchors.centerIn: parent; text: root.sidebar.userInitials; color: "white"
                               font.family: Theme.fontFamily; font.pixelSize: 10; font.weight: Font.Bold }
                    }
                }
                Text {
                    width: 140
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sidebar.userName
                    elide: Text.ElideRight
                    property bool mayElide: true  // the user's words
                    font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.Medium
                    color: Theme.text
                }
            }
            ThemeIconButton {
                anchors { right: parent.right; top: parent.top; margins: 6 }
                width: 24; height: 24; iconName: "logout"; iconSize: 14
                accessibleName: I18n.strings.logout ?? ""
                onClicked: root.sidebar.signOut()
                ThemeToolTip { text: I18n.strings.logout ?? ""; visible: parent.hovered || parent.activeFocus }
            }
            Text {
                id: problemText
                objectName: "syncProblem"
                x: 10; width: parent.width - 20
                anchors { bottom: statusText.top; bottomMargin: 2 }
                visible: text !== ""
                text: root.sidebar.syncProblem
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                elide: Text.ElideRight
                font.family: Theme.fontFamily; font.pixelSize: 10
                color: Theme.shade("amber", 500)
            }
            Text {
                id: statusText
                objectName: "syncStatus"
                x: 10; anchors { bottom: parent.bottom; bottomMargin: 8 }
                width: parent.width - 80
                elide: Text.ElideRight
                text: root.sidebar.syncStatus
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.family: Theme.fontFamily; font.pixelSize: 10
                color: Theme.mutedText
            }
            Rectangle {
                anchors { right: parent.right; bottom: parent.bottom; margins: 6 }
                width: syncRow.implicitWidth + 12; height: 22
                radius: Theme.radiusSmall
                opacity: root.sidebar.isSyncing ? 0.5 : 1
                Accessible.role: Accessible.Button
                Accessible.name: root.sidebar.isSyncing ? (I18n.strings.syncing ?? "") : (I18n.strings.sync_now ?? "")
                Accessible.onPressAction: if (!root.sidebar.isSyncing) root.sidebar.triggerSync()
                color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
                Row {
                    id: syncRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        name: "sync"; size: 12; color: Theme.mutedText
                        RotationAnimation on rotation { running: root.sidebar.isSyncing; from: 360; to: 0
                                                         duration: 1000; loops: Animation.Infinite }
                    }
                    Text { text: "Sync"; font.family: Theme.fontFamily; font.pixelSize: 10; color: Theme.mutedText }
                }
                MouseArea { anchors.fill: parent; enabled: !root.sidebar.isSyncing
                            cursorShape: Qt.PointingHandCursor; onClicked: root.sidebar.triggerSync() }
            }
        }
    }
}
