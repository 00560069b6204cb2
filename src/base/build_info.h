#pragma once

namespace tarnwick {
// "v0.4.0": the application version, the crash-report release and part of the User-Agent.
inline constexpr const char* app_version = TARNWICK_VERSION;
// The short commit id of the build, read from git when the build was configured.
const char* build_commit();
}
