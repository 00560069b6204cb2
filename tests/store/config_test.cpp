/*
 * These tests check that load_config reads a lenient JSON file, with comments, unquoted or
 * single-quoted keys and trailing commas, and that save_config writes compact JSON in a fixed key
 * order with mode 0600. The ConfigFileGuard filled by a load is passed to the saves that follow,
 * and it carries what the load found. An unreadable file is therefore copied aside once, on the
 * first save after that load. A missing file leaves the defaults and makes its folder with mode
 * 0700, but writes no file.
 */
#include "store/config.h"

#include "store_test_support.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// This is the JSON a default Config saves to; its key order is the order every save writes.
const std::string defaults_text =
    R"({"cfg_version":0,"instances":[],"active_instance":null,"theme":0,"timeout_ms":0,"follow_redirects":false})";

// A successful read logs exactly this one line, with the path in quotes.
std::string loaded_line(const std::string& path) { return "Successfully loaded configuration from \"" + path + "\""; }

}  // namespace

TEST(ConfigFile, DefaultsWithoutFile)
{
    TempDir dir;
    const std::string path = dir.file("tarnwick/config.json");
    Config config;
    ConfigFileGuard guard;
    LogCapture log;
    EXPECT_TRUE(load_config(path, config, guard));
    EXPECT_EQ(config, Config{});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(file_exists(path));
    // Loading creates the missing parent folder with mode 0700, although it writes no file.
    EXPECT_EQ(file_mode(dir.file("tarnwick")), 0700u);
    EXPECT_EQ(config_to_json(config), defaults_text);
}

TEST(ConfigFile, PartialFileAndSaveOrder)
{
    TempDir dir;
    const std::string path = dir.file("config.json");
    // This text mixes a line comment, a block comment, an unquoted key, a single-quoted key and a
    // trailing comma.
    write_file(path, "// settings\n{theme: 1, /* dark */ 'timeout_ms': 16,}\n");
    Config config;
    ConfigFileGuard guard;
    LogCapture log;
    EXPECT_TRUE(load_config(path, config, guard));
    EXPECT_EQ(log.messages(), std::vector<std::string>{loaded_line(path)});
    EXPECT_EQ(config.theme, Theme::Dark);
    EXPECT_EQ(config.timeout_ms, 16);
    // A key absent from the file keeps its default.
    EXPECT_FALSE(config.follow_redirects);

    config.follow_redirects = true;
    ASSERT_TRUE(save_config(path, config, guard));
    EXPECT_EQ(read_file(path),
              R"({"cfg_version":0,"instances":[],"active_instance":null,"theme":1,"timeout_ms":16,"follow_redirects":true})");
    EXPECT_EQ(file_mode(path), 0600u);
    // No temporary or backup file is left beside the config after the save.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"config.json"});
}

TEST(ConfigFile, ActiveInstanceKeepsWorkspacesFromLoading)
{
    TempDir dir;
    const std::string path = dir.file("config.json");
    const std::string text =
        R"({"cfg_version":3,"instances":[{"name":"a","host":"h","port":"8080","access_token":"t\"k","user_email":"e@x"}],)"
        R"("active_instance":{"name":"a","host":"h","port":"8080","access_token":"t\"k","user_email":"e@x"},"theme":0,"timeout_ms":-5,"follow_redirects":true})";
    write_file(path, text);
    Config config;
    ConfigFileGuard guard;
    LogCapture log;
    // load_config returns false when an active instance is present, yet still fills the config
    // from the file.
    EXPECT_FALSE(load_config(path, config, guard));
    EXPECT_EQ(log.messages(), std::vector<std::string>{loaded_line(path)});
    ASSERT_TRUE(config.active_instance.has_value());
    EXPECT_EQ(config.active_instance->access_token.value, "t\"k");
    EXPECT_EQ(config.instances.size(), 1u);
    EXPECT_EQ(config.timeout_ms, -5);
    ASSERT_TRUE(save_config(path, config, guard));
    // The save must reproduce the text byte for byte: cfg_version 3, the escaped quote in the
    // token and the negative timeout all survive.
    EXPECT_EQ(read_file(path), text);
}

TEST(ConfigFile, ThemeKeepsAnyNumber)
{
    // The setter stores any number, so the reader does too and the save writes it back.
    TempDir dir;
    const std::string path = dir.file("config.json");
    write_file(path, R"({"theme":2,"timeout_ms":5})");
    Config config;
    ConfigFileGuard guard;
    LogCapture log;
    EXPECT_TRUE(load_config(path, config, guard));
    EXPECT_EQ(log.messages(), std::vector<std::string>{loaded_line(path)});
    // The theme is compared as an int because the file's number is stored as it is.
    EXPECT_EQ(static_cast<int>(config.theme), 2);
    EXPECT_EQ(config.timeout_ms, 5);
    ASSERT_TRUE(save_config(path, config, guard));
    EXPECT_EQ(read_file(path),
              R"({"cfg_version":0,"instances":[],"active_instance":null,"theme":2,"timeout_ms":5,"follow_redirects":false})");
}

TEST(ConfigFile, UnreadableFileIsKeptBeforeItIsOverwritten)
{
    struct Case {
        std::string name;
        std::string text;
        Config expected;
    };
    Config dark;
    dark.theme = Theme::Dark;
    // A syntax error ("cut off", "[]") leaves the defaults. A value of the wrong kind stops
    // reading but keeps the keys read before it: theme 1 is kept, while timeout_ms and the
    // follow_redirects after it are not.
    const Case cases[] = {
        {"cut off", R"({"cfg_version":0,"theme":1,"timeout_ms)", Config{}},
        {"wrong kind stops the reading", R"({"theme":1,"timeout_ms":"5","follow_redirects":true})", dark},
        {"hexadecimal is no integer", R"({"theme":1,"timeout_ms":0x10,"follow_redirects":true})", dark},
        {"not an object", "[]", Config{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("config.json");
        write_file(path, c.text);
        Config config;
        ConfigFileGuard guard;
        LogCapture log;
        // An unreadable file still loads with a true result, logs one Error line and is left
        // untouched.
        EXPECT_TRUE(load_config(path, config, guard));
        EXPECT_EQ(config, c.expected);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].first, logging::Level::Error);
        EXPECT_EQ(log.messages()[0].rfind("Failed to parse config: ", 0), 0u);
        EXPECT_EQ(read_file(path), c.text);

        log.clear();
        // The first save writes the new config and keeps the old text as
        // config.json.unreadable-<suffix>, mode 0600, in one log line that names that copy.
        ASSERT_TRUE(save_config(path, config, guard));
        EXPECT_EQ(read_file(path), config_to_json(config));
        std::vector<std::string> aside;
        for (const auto& name : list_dir(dir.path()))
            if (name.rfind("config.json.unreadable-", 0) == 0) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read_file(dir.file(aside[0])), c.text);
        EXPECT_EQ(file_mode(dir.file(aside[0])), 0600u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.messages()[0].find(dir.file(aside[0])), std::string::npos);

        // A second save with the same guard makes no further copy, so the folder still holds just
        // two entries.
        ASSERT_TRUE(save_config(path, config, guard));  // copied once only
        EXPECT_EQ(list_dir(dir.path()).size(), 2u);
    }
}

TEST(ConfigFile, SaveFailureIsReported)
{
    TempDir dir;
    write_file(dir.file("plain"), "x");
    Config config;
    ConfigFileGuard guard;
    LogCapture log;
    // The parent "plain" is a regular file, so the save cannot create its target. It returns false
    // and logs one line.
    EXPECT_FALSE(save_config(dir.file("plain/config.json"), config, guard));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("Failed to save config: ", 0), 0u);
}
