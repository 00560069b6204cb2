import QtQuick
import QtCore
import QtTest
import Tarnwick.Models

// The backend object as QML sees it: its properties, signals and the settings slots.
TestCase {
    id: test
    name: "Backend"

    property int themeFromHandler: -1
    property string configAtSignal: ""
    property int sidebarFromHandler: -1

    function configPath() {
        return StandardPaths.writableLocation(StandardPaths.GenericConfigLocation) + "/tarnwick/config.json"
    }

    function readFile(url) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", url, false)
        xhr.send()
        return xhr.status === 200 || xhr.status === 0 ? xhr.responseText : ""
    }

    // The handlers read the signals' arguments by their declared names.
    Connections {
        target: backend
        function onTheme_changed(theme) {
            test.themeFromHandler = theme
            test.configAtSignal = test.readFile(test.configPath())
        }
        function onSidebar_tab_changed(tab) { test.sidebarFromHandler = tab }
    }

    SignalSpy { id: sidebarSpy; target: backend; signalName: "sidebar_tab_changed" }
    SignalSpy { id: themeSpy; target: backend; signalName: "theme_changed" }

    function test_a_properties() {
        verify(/^v0\.4\.0-[0-9a-f]{7}$|^v0\.4\.0-unknown$/.test(backend.version), backend.version)
        compare(typeof backend.sidebar_tab, "number")
        compare(typeof backend.current_workspace_index, "number")
        compare(typeof backend.current_environment_index, "number")
        compare(backend.current_environment_index, -1)
        compare(backend.current_environment_name, "No Environment")
        compare(backend.current_workspace_index, 0)
    }

    function test_b_first_start_writes_no_settings() {
        compare(readFile(configPath()), "")
        compare(backend.get_theme(), 0)
        compare(backend.get_timeout_ms(), 0)
        compare(backend.get_follow_redirects(), false)
    }

    function test_c_sidebar_tab_emits_every_time() {
        sidebarSpy.clear()
        backend.set_sidebar_tab(SideBarPage.Environments)
        backend.set_sidebar_tab(SideBarPage.Environments)
        compare(sidebarSpy.count, 2)
        compare(sidebarSpy.signalArguments[1][0], SideBarPage.Environments)
        compare(sidebarFromHandler, SideBarPage.Environments)
        compare(backend.sidebar_tab, SideBarPage.Environments)
        backend.sidebar_tab = SideBarPage.Collections  // a property write calls the write slot
        compare(sidebarSpy.count, 3)
        compare(backend.get_sidebar_tab(), SideBarPage.Collections)
    }

    function test_d_theme_is_saved_before_the_signal() {
        themeSpy.clear()
        backend.set_theme(1)
        compare(themeSpy.count, 1)
        compare(themeFromHandler, 1)
        compare(configAtSignal,
                '{"cfg_version":0,"instances":[],"active_instance":null,"theme":1,"timeout_ms":0,"follow_redirects":false}')
        compare(backend.get_theme(), 1)
    }

    function test_e_timeout_and_redirects_are_saved() {
        backend.set_timeout_ms(2500)
        backend.set_follow_redirects(true)
        compare(backend.get_timeout_ms(), 2500)
        compare(backend.get_follow_redirects(), true)
        compare(readFile(configPath()),
                '{"cfg_version":0,"instances":[],"active_instance":null,"theme":1,"timeout_ms":2500,"follow_redirects":true}')
        backend.set_theme(0)
        backend.set_timeout_ms(0)
        backend.set_follow_redirects(false)
    }

    SignalSpy { id: workspaceSpy; target: backend; signalName: "current_workspace_index_changed" }
    SignalSpy { id: environmentSpy; target: backend; signalName: "current_environment_index_changed" }

    function test_h_workspace_index_property_write_calls_the_slot() {
        workspaceSpy.clear()
        environmentSpy.clear()
        backend.current_workspace_index = 0
        compare(workspaceSpy.count, 1)
        compare(workspaceSpy.signalArguments[0][0], 0)
        compare(environmentSpy.count, 1)
        compare(environmentSpy.signalArguments[0][0], -1)
        // The change of the active workspace is saved, with the first start's workspace.
        const file = readFile(configPath().toString().replace("config.json", "collections.json"))
        verify(file.indexOf('"name":"Personal Workspace"') > 0, file)
    }

    function test_f_unknown_method_is_refused() {
        let failed = false
        try {
            backend.no_such_slot()
        } catch (e) {
            failed = true
        }
        verify(failed)
    }
}
