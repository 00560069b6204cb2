// The backend's interface to the QML: names, types and order of its signals and properties.
#include "backend/backend.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string signature(const QMetaMethod& method)
{
    // The text takes the form "name(parameter: Type, ...)". For example, a signal with one int
    // parameter named tab gives "sidebar_tab_changed(tab: int)", and one with no parameters gives
    // "name()".
    std::string text = method.name().toStdString() + "(";
    const auto names = method.parameterNames();
    // Parameter names and types are read by the same index, so this relies on parameterNames()
    // holding one entry for each parameter.
    for (int i = 0; i < method.parameterCount(); ++i) {
        // A separator goes before every parameter except the first, so there is never a trailing
        // ", ".
        if (i) text += ", ";
        // The type name comes from the registered type id, not from the source spelling, so it
        // reads "QString", "QModelIndex" or "QObject*" exactly as the expected lists write them.
        text += names[i].toStdString() + ": " + QMetaType(method.parameterType(i)).name();
    }
    return text + ")";
}

}  // namespace

// The exact text of every signal the class itself declares is checked, in order, so a renamed,
// retyped, added, dropped or reordered signal fails here.
TEST(BackendInterface, ClassNameAndSignalsInOrder)
{
    // The static meta-object is read, so no backend instance is constructed for this check.
    const QMetaObject& meta = backend::staticMetaObject;
    // className() is the name the meta-object reports for the class, which is also what the
    // expected lists' types are matched against.
    EXPECT_STREQ(meta.className(), "backend");
    std::vector<std::string> found;
    // Starting at methodOffset() skips the methods inherited from QObject. Signals are interleaved
    // with slots and invokables in the method table, so only the Signal entries are kept, in table
    // order.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal) found.push_back(signature(meta.method(i)));
    const std::vector<std::string> expected = {
        "sidebar_tab_changed(tab: int)",
        "theme_changed(theme: int)",
        "collectionImportFinished(success: bool, message: QString)",
        "collectionExportFinished(success: bool, message: QString)",
        "environmentImportFinished(success: bool, message: QString)",
        "environmentExportFinished(success: bool, message: QString)",
        "current_workspace_index_changed(index: int)",
        "current_environment_index_changed(index: int)",
        "saveFailed(message: QString)",
    };
    // Comparing the whole vectors checks the count, the order and every name and type at once.
    EXPECT_EQ(found, expected);
}

// The properties declared by the class itself are compared, by position, against a table of name,
// type, writability and notify signal.
TEST(BackendInterface, PropertiesInOrder)
{
    // Each row describes one property at the matching position after propertyOffset().
    struct Expected {
        const char* name;
        const char* type;
        bool writable;
        const char* notify;  // nullptr: constant
    };
    // current_environment_name is read-only yet not constant: it shares the notify signal of
    // current_environment_index, since its value follows that index.
    const Expected expected[] = {
        {"sidebar_tab", "int", true, "sidebar_tab_changed"},
        {"version", "QString", false, nullptr},
        {"tabs", "QObject*", false, nullptr},
        {"collections", "QObject*", false, nullptr},
        {"workspaces", "QObject*", false, nullptr},
        {"current_workspace_index", "int", true, "current_workspace_index_changed"},
        {"current_environment_index", "int", true, "current_environment_index_changed"},
        {"current_environment_name", "QString", false, "current_environment_index_changed"},
        {"environments", "QObject*", false, nullptr},
        {"environment_editor_variables_model", "QObject*", false, nullptr},
        {"selected_environment_variables_model", "QObject*", false, nullptr},
    };
    // The properties are read from the static meta-object, which needs no instance.
    const QMetaObject& meta = backend::staticMetaObject;
    // The counts must match before the loop runs, because the loop indexes both the table and the
    // meta-object by the table's size. The offset excludes inherited properties such as
    // objectName.
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        // Properties are looked up by absolute index: the class's first own property sits at
        // propertyOffset().
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        const Expected& e = expected[i];
        // Any failure inside the loop is labelled with the property name, so a mismatch shows
        // which row it belongs to.
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(property.name(), e.name);
        // typeName() is the declared type text, so an object property reads "QObject*".
        EXPECT_STREQ(property.typeName(), e.type);
        EXPECT_EQ(property.isWritable(), e.writable);
        // A property counts as constant exactly when the table gives no notify signal, so a
        // read-only property with a notify signal, such as current_environment_name, must not be
        // constant.
        EXPECT_EQ(property.isConstant(), e.notify == nullptr);
        if (e.notify) {
            // Only the name of the notify signal is compared; its parameters are already covered
            // by the signal test.
            EXPECT_EQ(property.notifySignal().name().toStdString(), e.notify);
        }
    }
}

// Every slot with its parameters and result, in the interface's order; all public.
TEST(BackendInterface, SlotsInOrder)
{
    // Each entry is the method's signature followed by ": " and its return type, listed in the
    // order the meta-object holds them.
    const std::vector<std::string> expected = {
        "get_sidebar_tab(): int",
        "get_theme(): int",
        "set_theme(theme: int): void",
        "get_timeout_ms(): int",
        "set_timeout_ms(timeout_ms: int): void",
        "get_follow_redirects(): bool",
        "set_follow_redirects(follow_redirects: bool): void",
        "get_version(): QString",
        "set_sidebar_tab(tab: int): void",
        "get_tabs(): QObject*",
        "get_collections(): QObject*",
        "open_request_tab(): void",
        "get_workspaces(): QObject*",
        "open_collection_request_tab(collection_item_index: QModelIndex): int",
        "open_collection_tab(collection_index: QModelIndex): int",
        "close_request_tab(index: int): void",
        "set_request_method(request_index: int, method_index: int): void",
        "set_request_url(request_index: int, url: QString): void",
        "set_request_active_options_tab(request_index: int, tab_index: int): void",
        "set_request_active_response_tab(request_index: int, tab_index: int): void",
        "set_request_show_escaped_unicode(request_index: int, show_escaped_unicode: bool): void",
        "response_view_position(request_index: int, page: int): QPointF",
        "set_response_view_position(request_index: int, page: int, x: double, y: double): void",
        "close_all_request_tabs(): void",
        "close_other_request_tabs(request_index: int): void",
        "duplicate_request_tab(request_index: int): void",
        "rename_request_tab(request_index: int, new_name: QString): void",
        "rename_collection_tab(tab_index: int, new_name: QString): void",
        "rename_environment_tab(tab_index: int, new_name: QString): void",
        "add_query_param(request_index: int): void",
        "remove_query_param(request_index: int, query_index: int): void",
        "toggle_query_param(request_index: int, query_index: int): void",
        "update_query_param_key(request_index: int, query_index: int, value: QString): void",
        "update_query_param_value(request_index: int, query_index: int, value: QString): void",
        "bulk_edit_query_params(request_index: int, url: QString): void",
        "update_path_param_value(request_index: int, path_index: int, value: QString): void",
        "add_header(request_index: int): void",
        "remove_header(request_index: int, header_index: int): void",
        "toggle_header(request_index: int, header_index: int): void",
        "update_header_key(request_index: int, header_index: int, value: QString): void",
        "update_header_value(request_index: int, header_index: int, value: QString): void",
        "bulk_edit_headers(request_index: int, url: QString): void",
        "create_collection(parent: QModelIndex, name: QString): void",
        "delete_collection(collection: QModelIndex): void",
        "duplicate_collection(collection: QModelIndex): void",
        "create_collection_request(collection: QModelIndex): void",
        "rename_collection(index: QModelIndex, name: QString): void",
        "rename_collection_request(index: QModelIndex, name: QString): void",
        "delete_collection_request(request_qindex: QModelIndex): void",
        "duplicate_collection_request(collection: QModelIndex): void",
        "import_collection(file_url: QString): void",
        "import_environment(file_url: QString): void",
        "export_environment(environment_index: int, file_url: QString): void",
        "export_collection(collection_qindex: QModelIndex, file_url: QString): void",
        "save_request_tab(request_index: int): bool",
        "add_request_to_collection(request_index: int, collection_item_index: QModelIndex, name: QString): void",
        "drop_collection_into_root(collection_qindex: QModelIndex): void",
        "drop_request_into_collection(source_qindex: QModelIndex, dest_qindex: QModelIndex): void",
        "drop_collection_into_collection(source_qindex: QModelIndex, dest_qindex: QModelIndex): void",
        "move_collection_to_workspace(collection_qindex: QModelIndex, workspace_index: int): void",
        "send_request(request_index: int): void",
        "cancel_request(request_index: int): void",
        "set_request_body_type(request_index: int, body_type: int): void",
        "set_auth_type(request_index: int, auth_type: int): void",
        "set_auth_basic_username(request_index: int, value: QString): void",
        "set_auth_basic_password(request_index: int, value: QString): void",
        "set_auth_bearer_token(request_index: int, value: QString): void",
        "set_auth_bearer_prefix(tab_index: int, value: QString): void",
        "set_auth_api_key_key(request_index: int, value: QString): void",
        "set_auth_api_key_value(request_index: int, value: QString): void",
        "set_auth_api_key_add_to(request_index: int, add_to: int): void",
        "add_form_field(request_index: int): void",
        "remove_form_field(request_index: int, field_index: int): void",
        "toggle_form_field(request_index: int, field_index: int): void",
        "update_form_field_key(request_index: int, field_index: int, key: QString): void",
        "update_form_field_value(request_index: int, field_index: int, value: QString): void",
        "update_form_field_content_type(request_index: int, field_index: int, content_type: QString): void",
        "update_form_field_is_file(request_index: int, field_index: int, is_file: bool): void",
        "set_request_body_text(request_index: int, text: QString): void",
        "splice_request_body_text(request_index: int, position: int, removed: int, added: QString): bool",
        "set_request_body_file(request_index: int, path: QString): void",
        "remove_form_field_file(request_index: int, field_index: int, file_index: int): void",
        "append_form_field_file(request_index: int, field_index: int, path: QString): void",
        "create_workspace(name: QString): void",
        "set_current_workspace_index(workspace_index: int): void",
        "get_current_workspace_index(): int",
        "set_current_environment_index(environment_index: int): void",
        "get_current_environment_index(): int",
        "get_current_environment_name(): QString",
        "rename_workspace(name: QString): void",
        "delete_workspace(): void",
        "get_environments(): QObject*",
        "get_environment_editor_variables_model(): QObject*",
        "get_selected_environment_variables_model(): QObject*",
        "create_environment(name: QString): void",
        "rename_environment(environment_index: int, name: QString): void",
        "delete_environment(environment_index: int): void",
        "move_environment_to_workspace(environment_index: int, target_workspace_index: int): void",
        "open_environment_tab(environment_index: int): int",
        "set_active_environment(tab_index: int): void",
        "add_env_variable(): void",
        "remove_env_variable(row: int): void",
        "toggle_env_variable(row: int): void",
        "update_env_variable_key(row: int, key: QString): void",
        "update_env_variable_value(row: int, value: QString): void",
    };
    // The count guards the hand-written list against entries that are silently dropped or
    // duplicated when it is edited.
    ASSERT_EQ(expected.size(), 105u);

    // The static meta-object is read again, as in the tests above.
    const QMetaObject& meta = backend::staticMetaObject;
    std::vector<std::string> found;
    // Only methods from methodOffset() onward are visited, so inherited QObject slots such as
    // deleteLater are left out.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Both slots and invokable methods count. Signals are skipped, as are constructors, which
        // are not part of this method range.
        if (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Method) continue;
        // Every listed method must be public. On a failure the method's name is printed, because
        // EXPECT_EQ here compares only the access level.
        EXPECT_EQ(method.access(), QMetaMethod::Public) << method.name().toStdString();
        // A method with no result reports "void" as its return type name, which the expected
        // entries spell out.
        found.push_back(signature(method) + ": " + QMetaType(method.returnType()).name());
    }
    // The comparison is exact, so slots and invokables must appear interleaved in exactly the
    // listed order.
    EXPECT_EQ(found, expected);
}
