/*
 * Maps an errno value to its macro name by scanning a fixed table of number and name pairs, and
 * names any number outside the table by its digits.
 */
#include "base/error_names.h"

#include <cerrno>
#include <iterator>

namespace tarnwick {
namespace {

// One table row: the value as the platform's errno.h defines it, and the macro's spelling.
struct ErrorName {
    int number;
    const char* name;
};

// The errors that opening, reading and examining files and local sockets can give (ENOTSUP and EWOULDBLOCK
// share their numbers with EOPNOTSUPP and EAGAIN on Linux).
constexpr ErrorName names[] = {
    {EPERM, "EPERM"},           {ENOENT, "ENOENT"},       {EINTR, "EINTR"},           {EIO, "EIO"},
    {ENXIO, "ENXIO"},           {E2BIG, "E2BIG"},         {EBADF, "EBADF"},           {EAGAIN, "EAGAIN"},
    {ENOMEM, "ENOMEM"},         {EACCES, "EACCES"},       {EFAULT, "EFAULT"},         {EBUSY, "EBUSY"},
    {EEXIST, "EEXIST"},         {EXDEV, "EXDEV"},         {ENODEV, "ENODEV"},         {ENOTDIR, "ENOTDIR"},
    {EISDIR, "EISDIR"},         {EINVAL, "EINVAL"},       {ENFILE, "ENFILE"},         {EMFILE, "EMFILE"},
    {ETXTBSY, "ETXTBSY"},       {EFBIG, "EFBIG"},         {ENOSPC, "ENOSPC"},         {ESPIPE, "ESPIPE"},
    {EROFS, "EROFS"},           {EMLINK, "EMLINK"},       {EPIPE, "EPIPE"},           {ENAMETOOLONG, "ENAMETOOLONG"},
    {ENOSYS, "ENOSYS"},         {ENOTEMPTY, "ENOTEMPTY"}, {ELOOP, "ELOOP"},           {EOVERFLOW, "EOVERFLOW"},
    {EOPNOTSUPP, "EOPNOTSUPP"}, {EDQUOT, "EDQUOT"},       {ESTALE, "ESTALE"},         {ETIMEDOUT, "ETIMEDOUT"},
    // Local sockets.
    {EADDRINUSE, "EADDRINUSE"}, {ECONNREFUSED, "ECONNREFUSED"}, {ECONNABORTED, "ECONNABORTED"}, {ENOBUFS, "ENOBUFS"},
};

}  // namespace

std::string error_name(int error_number)
{
    // A linear scan over the forty rows; the first row whose number matches wins.
    for (const auto& entry : names)
        if (entry.number == error_number) return entry.name;
    // Example: error_name(ENOENT) gives "ENOENT", while an unknown 9999 gives "errno 9999" and -1
    // gives "errno -1".
    return "errno " + std::to_string(error_number);
}

}  // namespace tarnwick
