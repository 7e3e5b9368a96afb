#include "platform/host/error_table.h"

#include <cerrno>

namespace host {

namespace {

struct ErrnoRow {
    int errnoValue;
    ExtendedError error;
};

constexpr ErrnoRow kErrnoTable[] = {
    // errno        code                   class                 locus              action
    {ENOENT,       kErrFileNotFound},
    {ENOTDIR,      kErrPathNotFound},
    {ENAMETOOLONG, kErrPathNotFound},
    {ELOOP,        kErrPathNotFound},
    {EMFILE,       {kCodeTooManyOpenFiles, kClassOutOfResource,  kLocusUnknown,     kActionAskUser}},
    {ENFILE,       {kCodeTooManyOpenFiles, kClassOutOfResource,  kLocusUnknown,     kActionAskUser}},
    {EACCES,       kErrAccessDenied},
    {EPERM,        kErrAccessDenied},
    {EISDIR,       kErrAccessDenied},
    {ETXTBSY,      kErrAccessDenied},
    // Unlike DOS's answer for a handle it does not know (kErrBadHandle): asked, not aborted.
    {EBADF,        {kCodeBadHandle,        kClassApplication,    kLocusUnknown,     kActionAskUser}},
    {ENOMEM,       {kCodeNotEnoughMemory,  kClassOutOfResource,  kLocusMemory,      kActionAskUser}},
    {EINVAL,       {kCodeInvalidFunction,  kClassApplication,    kLocusUnknown,     kActionAskUser}},
    {ESPIPE,       {kCodeSeekError,        kClassMedia,          kLocusBlockDevice, kActionAskUser}},
    // Sharing and lock conflicts only may pass by themselves.
    {EAGAIN,       kErrSharingViolation},
    {EDEADLK,      kErrLockViolation},
    {ENOSPC,       {kCodeShortWrite,       kClassOutOfResource,  kLocusBlockDevice, kActionAskUser}},
    {EDQUOT,       {kCodeShortWrite,       kClassOutOfResource,  kLocusBlockDevice, kActionAskUser}},
    {EFBIG,        {kCodeShortWrite,       kClassOutOfResource,  kLocusBlockDevice, kActionAskUser}},
    {EEXIST,       {kCodeFileExists,       kClassExists,         kLocusBlockDevice, kActionAskUser}},
    {EIO,          {kCodeGeneralFailure,   kClassSystemFailure,  kLocusBlockDevice, kActionAbortCleanup}},
};

constexpr ExtendedError kGeneralFailure = {kCodeGeneralFailure, kClassUnknown, kLocusUnknown, kActionAskUser};

struct DeviceRow {
    int errnoValue;
    bool onRead;
    bool onWrite;
    bool onOther;
    uint8_t deviceError;
};

// An open or create that meets a failing device transfers no data: a general failure.
constexpr DeviceRow kDeviceTable[] = {
    {EIO,       true,  false, false, kDeviceReadFault},
    {EIO,       false, true,  false, kDeviceWriteFault},
    {EIO,       false, false, true,  kDeviceGeneralFailure},
    {EROFS,     true,  true,  true,  kDeviceWriteProtect},
    {ENXIO,     true,  true,  true,  kDeviceNotReady},
    {ENODEV,    true,  true,  true,  kDeviceNotReady},
    {ENOMEDIUM, true,  true,  true,  kDeviceNotReady},
};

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
