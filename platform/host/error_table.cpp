#include "platform/host/error_table.h"

#include <cerrno>

namespace host {

namespace {

// DOS error classes, actions and loci.
constexpr uint8_t kClassOutOfResource = 1;
constexpr uint8_t kClassAuthorization = 3;
constexpr uint8_t kClassSystemFailure = 6;
constexpr uint8_t kClassApplication = 7;
constexpr uint8_t kClassNotFound = 8;
constexpr uint8_t kClassLocked = 10;
constexpr uint8_t kClassMedia = 11;
constexpr uint8_t kClassExists = 12;
constexpr uint8_t kClassUnknown = 13;

constexpr uint8_t kActionWaitRetry = 2;  // may pass by itself: sharing and lock conflicts only
constexpr uint8_t kActionAskUser = 3;    // waiting will not clear it
constexpr uint8_t kActionAbortCleanup = 4;

constexpr uint8_t kLocusUnknown = 1;
constexpr uint8_t kLocusBlockDevice = 2;
constexpr uint8_t kLocusMemory = 5;

struct ErrnoRow {
    int errnoValue;
    plat::ExtendedError error;
};

constexpr ErrnoRow kErrnoTable[] = {
    // errno        code  class                 action            locus
    {ENOENT,       {2,  kClassNotFound,        kActionAskUser,   kLocusBlockDevice}},
    {ENOTDIR,      {3,  kClassNotFound,        kActionAskUser,   kLocusBlockDevice}},
    {ENAMETOOLONG, {3,  kClassNotFound,        kActionAskUser,   kLocusBlockDevice}},
    {ELOOP,        {3,  kClassNotFound,        kActionAskUser,   kLocusBlockDevice}},
    {EMFILE,       {4,  kClassOutOfResource,   kActionAskUser,   kLocusUnknown}},
    {ENFILE,       {4,  kClassOutOfResource,   kActionAskUser,   kLocusUnknown}},
    {EACCES,       {5,  kClassAuthorization,   kActionAskUser,   kLocusBlockDevice}},
    {EPERM,        {5,  kClassAuthorization,   kActionAskUser,   kLocusBlockDevice}},
    {EISDIR,       {5,  kClassAuthorization,   kActionAskUser,   kLocusBlockDevice}},
    {ETXTBSY,      {5,  kClassAuthorization,   kActionAskUser,   kLocusBlockDevice}},
    {EBADF,        {6,  kClassApplication,     kActionAskUser,   kLocusUnknown}},
    {ENOMEM,       {8,  kClassOutOfResource,   kActionAskUser,   kLocusMemory}},
    {EINVAL,       {1,  kClassApplication,     kActionAskUser,   kLocusUnknown}},
    {ESPIPE,       {25, kClassMedia,           kActionAskUser,   kLocusBlockDevice}},
    {EAGAIN,       {32, kClassLocked,          kActionWaitRetry, kLocusBlockDevice}},
    {EDEADLK,      {33, kClassLocked,          kActionWaitRetry, kLocusBlockDevice}},
    {ENOSPC,       {39, kClassOutOfResource,   kActionAskUser,   kLocusBlockDevice}},
    {EDQUOT,       {39, kClassOutOfResource,   kActionAskUser,   kLocusBlockDevice}},
    {EFBIG,        {39, kClassOutOfResource,   kActionAskUser,   kLocusBlockDevice}},
    {EEXIST,       {80, kClassExists,          kActionAskUser,   kLocusBlockDevice}},
    {EIO,          {31, kClassSystemFailure,   kActionAbortCleanup, kLocusBlockDevice}},
};

constexpr plat::ExtendedError kGeneralFailure = {31, kClassUnknown, kActionAskUser, kLocusUnknown};

struct DeviceRow {
    int errnoValue;
    bool onRead;
    bool onWrite;
    bool onOther;
    uint8_t deviceError;
};

// Device error numbers: 0 write protect, 2 drive not ready, 10 write fault, 11 read fault,
// 12 general failure (an open or create that meets a failing device transfers no data).
constexpr DeviceRow kDeviceTable[] = {
    {EIO,       true,  false, false, 11},
    {EIO,       false, true,  false, 10},
    {EIO,       false, false, true,  12},
    {EROFS,     true,  true,  true,  0},
    {ENXIO,     true,  true,  true,  2},
    {ENODEV,    true,  true,  true,  2},
    {ENOMEDIUM, true,  true,  true,  2},
};

}  // namespace

plat::ExtendedError extendedErrorFor(int errnoValue) {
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
