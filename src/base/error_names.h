// The symbolic names of system error numbers ("ENOENT", "EISDIR", ...), for log lines that
// name an error rather than describe it. Not every C library has a call for this.
#pragma once

#include <string>

namespace tarnwick {

// The name of an errno value, or "errno N" for a number the table does not know.
std::string error_name(int error_number);

}  // namespace tarnwick
