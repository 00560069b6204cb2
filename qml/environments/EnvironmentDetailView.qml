import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Qt.labs.qmlmodels

// The content of an environment tab: the environment's name and a table of its variables.
// Every edit goes straight to the backend, which stores and saves it.
Rectangle {
    id: view

    required property int tabIndex
    required property var modelData

    function removeVariable(row) { backend.remove_env_variable(row) }
    // The box always shows the stored flag, so flipping it gives the box's new state.
    function setVariableEnabled(row, enabled) { backend.toggle_env_variable(row) }
    function setVariableKey(row, key) { backend.update_env_variable_key(row, key) }
    function setVariableValue(row, value) { backend.update_env_variable_value(row, value) }

    color: Theme.colors.background.primary._default

    // The editor model follows this tab: on creation, and when the tab's row changes.
    onTabIndexChanged: backend.set_active_environment(tabIndex)
    Component.onCompleted: backend.set_active_environment(tabIndex)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            IconImage {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                source: "icons/environment.svg"
                sourceSize: Qt.size(24, 24)
                color: Theme.colors.icon.brand._default
            }
            Text {
                objectName: "environmentTitle"
                Layout.fillWidth: true
                text: view.modelData ? String(view.modelData.name) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.colors.text.primary._default
                font.family: Theme.font.family
                font.pixelSize: Theme.font.size.body_lg
                font.weight: 700
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.border.primary._default
        }

        // The view reaches into the margin on the left by as much as a button's focus ring lies
        // outside the button, so that the ring of "Add New" is not cut; its content stays in line.
        ScrollView {
            id: scroller
            readonly property int focusRingReach: 3
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: -focusRingReach
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                x: scroller.focusRingReach
                width: scroller.availableWidth - scroller.focusRingReach
                spacing: 16

                Column {
                    Layout.fillWidth: true
                    spacing: -1

                    HorizontalHeaderView {
                        id: header
                        objectName: "variablesHeader"
                        width: parent.width
                        syncView: table
                        clip: true
                        delegate: Rectangle {
                            required property var display
                            implicitWidth: 100
                            implicitHeight: 34
                            color: Theme.colors.background.secondary._default
                            border.width: 1
                            border.color: Theme.colors.border.primary._default
                            clip: true
                            Text {
                                objectName: "variablesHeaderTitle"
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: parent.display !== undefined ? String(parent.display) : ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.colors.text.secondary._default
                                font.family: Theme.font.family
                                font.pixelSize: Theme.font.size.label
                                font.weight: 700
                            }
                        }
                    }

                    TableView {
                        id: table
                        objectName: "variablesTable"
                        width: parent.width
                        height: Math.min(contentHeight, 300)
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        columnSpacing: -1
                        rowSpacing: -1
                        model: backend.environment_editor_variables_model
                        columnWidthProvider: function(column) {
                            return column === 0 || column === 3 ? 40 : Math.max(0, table.width / 2 - 40)
                        }
                        rowHeightProvider: function() { return 40 }
                        onWidthChanged: forceLayout()

                        delegate: DelegateChooser {
                            DelegateChoice {
                                column: 0
                                TableCheckCell {
                                    objectName: "variableEnabled"
                                    checked: model.display === true
                                    onToggled: view.setVariableEnabled(row, !checked)
                                }
                            }
                            DelegateChoice {
                                column: 1
                                TableTextCell {
                                    objectName: "variableKey"
                                    text: model.display ?? ""
                                    placeholderText: "Key"
                                    rowDisabled: model.enabled !== true
                                    highlightVariables: false
                                    onEdited: (text) => view.setVariableKey(row, text)
                                }
                            }
                            DelegateChoice {
                                column: 2
                                TableTextCell {
                                    objectName: "variableValue"
                                    text: model.display ?? ""
                                    placeholderText: "Value"
                                    rowDisabled: model.enabled !== true
                                    highlightVariables: false
                                    onEdited: (text) => view.setVariableValue(row, text)
                                }
                            }
                            DelegateChoice {
                                column: 3
                                TableRemoveCell {
                                    objectName: "variableRemove"
                                    tooltipText: "Remove Variable"
                                    onClicked: view.removeVariable(row)
                                }
                            }
                        }
                    }
                }

                TarnButton {
                    id: addButton
                    objectName: "addVariableButton"
                    text: "Add New"
                    size: TarnButton.Small
                    variant: TarnButton.LinkColored
                    startIcon: Component {
                        IconImage {
                            source: "icons/plus.svg"
                            sourceSize: Qt.size(12, 12)
                            color: addButton.hovered ? Theme.colors.icon.brand.hover : Theme.colors.icon.brand._default
                        }
                    }
                    onClicked: backend.add_env_variable()
                }

                Item { Layout.fillHeight: true }
            }
        }
    }
}
