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
    std::string text = method.name().toStdString() + "(";
    const auto names = method.parameterNames();
    for (int i = 0; i < method.parameterCount(); ++i) {
        if (i) text += ", ";
        text += names[i].toStdString() + ": " + QMetaType(method.parameterType(i)).name();
    }
    return text + ")";
}

}  // namespace

TEST(BackendInterface, ClassNameAndSignalsInOrder)
{
    const QMetaObject& meta = backend::staticMetaObject;
    EXPECT_STREQ(meta.className(), "backend");
    std::vector<std::string> found;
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
    };
    EXPECT_EQ(found, expected);
}

TEST(BackendInterface, PropertiesInOrder)
{
    struct Expected {
        const char* name;
        const char* type;
        bool writable;
        const char* notify;  // nullptr: constant
    };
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
    const QMetaObject& meta = backend::staticMetaObject;
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(property.name(), e.name);
        EXPECT_STREQ(property.typeName(), e.type);
        EXPECT_EQ(property.isWritable(), e.writable);
        EXPECT_EQ(property.isConstant(), e.notify == nullptr);
        if (e.notify) {
            EXPECT_EQ(property.notifySignal().name().toStdString(), e.notify);
        }
    }
}
