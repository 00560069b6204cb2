// The short names by which an import or an export says why a file could not be read or
// written ("Not_Exist", "Permission_Denied", ...).
#pragma once

#include "store/file_io.h"

#include <string>

namespace tarnwick {

// The short name of a file error number ("Not_Exist" for ENOENT and so on).
std::string file_error_name(int error_number);
// The short name of why `file` was not opened: its error's name, "Is_Dir" or "Not_Regular_File".
std::string file_error_name(const RegularFile& file);

}  // namespace tarnwick
