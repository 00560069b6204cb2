#pragma once

namespace tarnwick {
// "v0.4.0" (the project's version in the build): the application version, the crash-report
// release and part of the User-Agent.
inline constexpr const char* app_version = TARNWICK_VERSION;
// The User-Agent header of a new request: "tarnwick/v0.4.0".
inline constexpr const char* default_user_agent = "tarnwick/" TARNWICK_VERSION;
// The short commit id of the build, read from git when the build was configured.
const char* build_commit();
}
