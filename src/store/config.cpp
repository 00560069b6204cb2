/*
 * Serializes the Config record to compact JSON and reads it back from config.json, applying only
 * the members the file holds. load_config reads the file through read_whole_file, parses it with
 * json::parse and hands the tree to read_config, which walks the members in order and uses
 * read_instance and read_text for the server entries. When a load cannot read or parse the file,
 * it sets guard.set_aside_pending. The next save_config then keeps that file aside before
 * write_file_atomically replaces it, so the same guard must be passed from the load to the saves.
 */
#include "store/config.h"

#include "base/log.h"
#include "base/paths.h"
#include "store/file_io.h"
#include "store/json.h"

namespace tarnwick {
namespace {

// Writes one server as an object with its five members in a fixed order; the port goes out as a
// string, which is also what read_instance expects.
void write_instance(json::Writer& out, const ServerInstance& instance)
{
    out.begin_object().key("name").string(instance.name).key("host").string(instance.host);
    out.key("port").string(instance.port).key("access_token").string(instance.access_token.value);
    out.key("user_email").string(instance.user_email).end_object();
}

// Puts a message naming the key into error and returns false, so callers can end with return
// fail(...); fail(error, "theme", "an integer") gives "theme" in quotes followed by must be an
// integer.
bool fail(std::string& error, std::string_view key, const char* want)
{
    error = "\"" + std::string(key) + "\" must be " + want;
    return false;
}

// A text member: a string, or null for empty.
bool read_text(const json::Value& value, std::string& out, std::string_view key, std::string& error)
{
    // A null returns success without touching out, so the field keeps the text it held before.
    if (value.is_null()) return true;
    if (!value.is_string()) return fail(error, key, "a string");
    out = value.as_string();
    return true;
}

// Fills out in place: members the object lacks keep what out held, and unknown keys are skipped.
// The where argument names the object only in the not-an-object message; a bad member names its
// own key instead.
bool read_instance(const json::Value& value, ServerInstance& out, std::string_view where, std::string& error)
{
    if (!value.is_object()) return fail(error, where, "an object");
    for (const auto& member : value.members()) {
        const std::string& key = member.key;
        bool ok = true;
        if (key == "name")
            ok = read_text(member.value, out.name, key, error);
        else if (key == "host")
            ok = read_text(member.value, out.host, key, error);
        else if (key == "port")
            ok = read_text(member.value, out.port, key, error);
        else if (key == "access_token")
            ok = read_text(member.value, out.access_token.value, key, error);
        else if (key == "user_email")
            ok = read_text(member.value, out.user_email, key, error);
        // The first member of the wrong kind stops the reading; the members read before it stay in
        // out.
        if (!ok) return false;
    }
    return true;
}

// Applies the members in their order; a value of the wrong kind stops the reading there, and
// the members before it keep their effect. null leaves a setting as it is.
bool read_config(const json::Value& root, Config& config, std::string& error)
{
    if (!root.is_object()) {
        error = "the file must hold an object";
        return false;
    }
    // json::parse refuses duplicate keys, so each setting is applied at most once per file;
    // unknown keys are ignored.
    for (const auto& member : root.members()) {
        const std::string& key = member.key;
        const json::Value& value = member.value;
        if (key == "cfg_version") {
            if (value.is_null()) continue;
            if (!value.is_integer()) return fail(error, key, "an integer");
            config.version = value.as_integer();
        } else if (key == "instances") {
            // Unlike the other settings, null here empties the list of instances.
            if (value.is_null()) {
                config.instances.clear();
                continue;
            }
            if (!value.is_array()) return fail(error, key, "a list");
            // The list is replaced, not merged; if an item fails, the list keeps the items read so
            // far, the last one possibly partly filled.
            config.instances.clear();
            for (const auto& item : value.items()) {
                if (!read_instance(item, config.instances.emplace_back(), "instances", error)) return false;
            }
        } else if (key == "active_instance") {
            if (value.is_null()) {
                config.active_instance.reset();
                continue;
            }
            // Read into a fresh instance and moved in only on success, so a bad entry leaves the
            // previous active instance in place, while null above removes it.
            ServerInstance instance;
            if (!read_instance(value, instance, key, error)) return false;
            config.active_instance = std::move(instance);
        } else if (key == "theme") {
            if (value.is_null()) continue;
            if (!value.is_integer()) return fail(error, key, "an integer");
            config.theme = static_cast<Theme>(value.as_integer());
        } else if (key == "timeout_ms") {
            if (value.is_null()) continue;
            if (!value.is_integer()) return fail(error, key, "an integer");
            config.timeout_ms = value.as_integer();
        } else if (key == "follow_redirects") {
            if (value.is_null()) continue;
            if (!value.is_bool()) return fail(error, key, "true or false");
            config.follow_redirects = value.as_bool();
        }
    }
    return true;
}

}  // namespace

std::string config_to_json(const Config& config)
{
    std::string text;
    json::Writer out(text);
    // Every setting is written, with null for a missing active instance, so loading this text sets
    // each of them.
    out.begin_object().key("cfg_version").integer(config.version).key("instances").begin_array();
    for (const auto& instance : config.instances) write_instance(out, instance);
    out.end_array().key("active_instance");
    if (config.active_instance)
        write_instance(out, *config.active_instance);
    else
        out.null();
    out.key("theme").integer(static_cast<std::int64_t>(config.theme)).key("timeout_ms").integer(config.timeout_ms);
    out.key("follow_redirects").boolean(config.follow_redirects).end_object();
    return text;
}

bool load_config(const std::string& path, Config& config, ConfigFileGuard& guard)
{
    make_private_dirs(parent_folder(path), nullptr);  // a failure shows in the read below
    std::string text;
    std::string error;
    switch (read_whole_file(path, text, error)) {
    // A missing file is no error: config and guard stay as they were, and true is returned.
    case ReadStatus::Missing: return true;
    case ReadStatus::Failed:
        LOG_ERROR("Failed to load configuration file:", error);
        // Read and parse failures still return true after flagging the guard, so the next save
        // keeps a copy of the bad file before replacing it.
        guard.set_aside_pending = true;
        return true;
    case ReadStatus::Ok: break;
    }
    json::Value root;
    json::ParseError parse_error;
    if (!json::parse(text, root, parse_error)) {
        LOG_ERROR("Failed to parse config:", parse_error.text());
        guard.set_aside_pending = true;
        return true;
    }
    if (!read_config(root, config, error)) {
        LOG_ERROR("Failed to parse config:", error);
        guard.set_aside_pending = true;
        return true;
    }
    LOGF_INFO("Successfully loaded configuration from \"%s\"", path.c_str());
    // Checks config after the load, so an active instance that the caller set before and that the
    // file does not mention also yields false.
    return !config.active_instance.has_value();
}

bool save_config(const std::string& path, const Config& config, ConfigFileGuard& guard, std::string* failure)
{
    const auto failed = [failure](const std::string& error) { return save_failed("Failed to save config: " + error, failure); };
    std::string error;
    if (!make_private_dirs(parent_folder(path), &error)) return failed(error);
    // The flag is cleared only after the set-aside succeeds. If it fails, the save stops before
    // the write, the bad file stays as it was, and the next save tries again.
    if (guard.set_aside_pending) {
        std::string aside;
        if (!set_aside_unreadable(path, true, aside, error)) return failed(error);
        guard.set_aside_pending = false;
        if (!aside.empty()) LOGF_ERROR("Kept unreadable configuration file as \"%s\"", aside.c_str());
    }
    if (!write_file_atomically(path, config_to_json(config), &error)) return failed(error);
    return true;
}

bool load_config(Config& config, ConfigFileGuard& guard)
{
    std::string path;
    // Without a configuration path the load is skipped and true is returned, whereas the save
    // below logs and fails.
    if (!get_config_path("config.json", path)) return true;
    return load_config(path, config, guard);
}

bool save_config(const Config& config, ConfigFileGuard& guard)
{
    std::string path;
    if (!get_config_path("config.json", path)) {
        LOG_ERROR("Failed to retrieve config path");
        return false;
    }
    return save_config(path, config, guard);
}

}  // namespace tarnwick
