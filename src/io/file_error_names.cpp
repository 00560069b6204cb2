/*
 * Turns file error numbers into the short names that imports and exports report, using the
 * system's message for any number not listed, and names why a RegularFile failed from its errors
 * or, lacking one, from its kind.
 */
#include "io/file_error_names.h"

#include <cerrno>
#include <cstring>

namespace tarnwick {

std::string file_error_name(int error_number)
{
    switch (error_number) {
    case ENOENT: return "Not_Exist";
    case EACCES:
    case EPERM: return "Permission_Denied";
    case ENOTDIR: return "Not_Dir";
    case EISDIR: return "Is_Dir";
    case ENAMETOOLONG: return "Name_Too_Long";
    case ELOOP: return "Too_Many_Links";
    case EFBIG: return "File_Too_Large";
    default: return std::strerror(error_number);
    }
}

std::string file_error_name(const RegularFile& file)
{
    // An open error wins over an examine error.
    if (file.open_error != 0 || file.examine_error != 0) return file_error_name(file.open_error ? file.open_error : file.examine_error);
    return file.folder ? "Is_Dir" : "Not_Regular_File";
}

}  // namespace tarnwick
