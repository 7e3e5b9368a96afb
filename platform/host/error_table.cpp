#include "platform/host/error_table.h"

#include <cerrno>

namespace host {

// The names of this table are the DOS numbers.
using namespace plat;

namespace {

struct ErrnoRow {
    int errnoValue;
    ExtendedError error;
};

// The host's own answers, beside the ones it shares with the fakes.
constexpr ExtendedError kErrTooManyOpenFiles{kCodeTooManyOpenFiles, kClassOutOfResource, kLocusUnknown, kActionAskUser};
constexpr ExtendedError kErrDiskFull{kCodeShortWrite, kClassOutOfResource, kLocusBlockDevice, kActionAskUser};
// Unlike DOS's answer for a handle it does not know (kErrBadHandle): asked, not aborted.
constexpr ExtendedError kErrHandleUnknown{kCodeBadHandle, kClassApplication, kLocusUnknown, kActionAskUser};

// One line for each DOS error, with every errno that becomes it.
// clang-format off
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, kErrFileNotFound},
    {ENOTDIR, kErrPathNotFound}, {ENAMETOOLONG, kErrPathNotFound}, {ELOOP, kErrPathNotFound},
    {EMFILE, kErrTooManyOpenFiles}, {ENFILE, kErrTooManyOpenFiles},
    {EACCES, kErrAccessDenied}, {EPERM, kErrAccessDenied}, {EISDIR, kErrAccessDenied}, {ETXTBSY, kErrAccessDenied},
    {EBADF, kErrHandleUnknown},
    {ENOMEM, {kCodeNotEnoughMemory, kClassOutOfResource, kLocusMemory, kActionAskUser}},
    {EINVAL, {kCodeInvalidFunction, kClassApplication, kLocusUnknown, kActionAskUser}},
    {ESPIPE, {kCodeSeekError, kClassMedia, kLocusBlockDevice, kActionAskUser}},
    // Sharing and lock conflicts only may pass by themselves.
    {EAGAIN, kErrSharingViolation},
    {EDEADLK, kErrLockViolation},
    {ENOSPC, kErrDiskFull}, {EDQUOT, kErrDiskFull}, {EFBIG, kErrDiskFull},
    {EEXIST, {kCodeFileExists, kClassExists, kLocusBlockDevice, kActionAskUser}},
    {EIO, {kCodeGeneralFailure, kClassSystemFailure, kLocusBlockDevice, kActionAbortCleanup}},
};
// clang-format on

constexpr ExtendedError kGeneralFailure = {kCodeGeneralFailure, kClassUnknown, kLocusUnknown, kActionAskUser};

struct DeviceRow {
    int errnoValue;
    bool onRead;
    bool onWrite;
    bool onOther;
    uint8_t deviceError;
};

// An open or create that meets a failing device transfers no data: a general failure.
// clang-format off
constexpr DeviceRow kDeviceTable[] = {
    {EIO,       true,  false, false, kDeviceReadFault},
    {EIO,       false, true,  false, kDeviceWriteFault},
    {EIO,       false, false, true,  kDeviceGeneralFailure},
    {EROFS,     true,  true,  true,  kDeviceWriteProtect},
    {ENXIO,     true,  true,  true,  kDeviceNotReady},
    {ENODEV,    true,  true,  true,  kDeviceNotReady},
    {ENOMEDIUM, true,  true,  true,  kDeviceNotReady},
};
// clang-format on

}  // namespace

ExtendedError extendedErrorFor(int errnoValue) {
    if (errnoValue == EWOULDBLOCK) errnoValue = EAGAIN;
    for (const auto& row : kErrnoTable)
        if (row.errnoValue == errnoValue) return row.error;
    return kGeneralFailure;
}

DeviceError deviceErrorFor(int errnoValue, FileOp op) {
    for (const auto& row : kDeviceTable) {
        if (row.errnoValue != errnoValue) continue;
        const bool applies = op == FileOp::Read ? row.onRead : op == FileOp::Write ? row.onWrite : row.onOther;
        if (applies) return {true, row.deviceError, kCriticalRetryAllowed};
    }
    return {};
}

}  // namespace host
