// The settings record and config.json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

enum class Theme : std::int64_t { Light, Dark };

// A server access token: a text kept apart from ordinary texts.
struct AccessToken {
    std::string value;
    bool operator==(const AccessToken&) const = default;
};

struct ServerInstance {
    std::string name;
    std::string host;
    std::string port;
    AccessToken access_token;
    std::string user_email;
    bool operator==(const ServerInstance&) const = default;
};

struct Config {
    std::int64_t version = 0;  // "cfg_version"
    std::vector<ServerInstance> instances;
    std::optional<ServerInstance> active_instance;
    Theme theme = Theme::Light;
    std::int64_t timeout_ms = 0;
    bool follow_redirects = false;
    bool operator==(const Config&) const = default;
};

// What the session knows about config.json between its load and its saves.
struct ConfigFileGuard {
    // The file could not be read or parsed: a copy is kept as
    // "config.json.unreadable-<UTC stamp>" before the first save overwrites it.
    bool set_aside_pending = false;
};

// Reads the file at `path` into `config` (keys that are absent keep the values `config` has).
// Creates the folder (0700) when missing. Logs as it goes. Returns whether the workspaces are
// to be loaded: always, except when the file was read and names an active server instance.
bool load_config(const std::string& path, Config& config, ConfigFileGuard& guard);

// Writes `config` to `path` atomically with mode 0600. Returns whether it was written; a failure
// is logged as an Error and, when `failure` is given, its line is put there too
// ("Failed to save config: ...").
bool save_config(const std::string& path, const Config& config, ConfigFileGuard& guard,
                 std::string* failure = nullptr);

// The compact text: {"cfg_version":0,"instances":[],"active_instance":null,"theme":0,"timeout_ms":0,"follow_redirects":false}
std::string config_to_json(const Config& config);

// The same with the path of config.json in the configuration folder.
bool load_config(Config& config, ConfigFileGuard& guard);
bool save_config(const Config& config, ConfigFileGuard& guard);

}  // namespace tarnwick
