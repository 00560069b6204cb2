// Where the system keeps its files.
#pragma once

#include <string>

namespace tarnwick {

// The user's configuration folder: $XDG_CONFIG_HOME, else $HOME/.config on Linux,
// $HOME/Library/Application Support on macOS. Empty with `error` set when it is unknown.
std::string user_config_dir(std::string* error);

// (user configuration folder)/tarnwick/<file_name>; logs Error "Failed to get user's config
// directory:" and returns false when the folder is unknown. Creates nothing.
bool get_config_path(const std::string& file_name, std::string& path);

// Creates the folder and any missing parents with mode 0700 (existing ones are left as they are).
bool make_private_dirs(const std::string& dir, std::string* error);

// (user configuration folder)/tarnwick, created with parents and mode 0700 when missing.
bool ensure_config_dir(std::string& dir, std::string* error);

}  // namespace tarnwick
