// The numbers of the DOS file interface, in one place for the system, the host and the fakes:
// the extended error record with its codes, classes, loci and actions, the open-mode and
// attribute bits, the seek origins, and the critical-error report's device errors and flag.
#pragma once
#include <cstdint>

namespace plat {

// The extended error query's answer (code, class, locus, action); the file layer keeps the last
// one as its FileErrorState, its own codes 39 to 41 and actions 3 and 8 among them.
struct ExtendedError {
    uint16_t code = 0;
    uint8_t errorClass = 0;
    uint8_t locus = 0;
    uint8_t action = 0;
};

// Error codes, numbered as the error text table numbers them.
inline constexpr uint16_t kCodeInvalidFunction = 1;
inline constexpr uint16_t kCodeFileNotFound = 2;
inline constexpr uint16_t kCodePathNotFound = 3;
inline constexpr uint16_t kCodeTooManyOpenFiles = 4;
inline constexpr uint16_t kCodeAccessDenied = 5;
inline constexpr uint16_t kCodeBadHandle = 6;
inline constexpr uint16_t kCodeNotEnoughMemory = 8;
inline constexpr uint16_t kCodeSeekError = 25;
inline constexpr uint16_t kCodeGeneralFailure = 31;
inline constexpr uint16_t kCodeSharingViolation = 32;
inline constexpr uint16_t kCodeLockViolation = 33;
inline constexpr uint16_t kCodeShortWrite = 39;  // also what a full disk is reported as
inline constexpr uint16_t kCodeShortRead = 40;
inline constexpr uint16_t kCodeNoReaderMemory = 41;
inline constexpr uint16_t kCodeFileExists = 80;
inline constexpr uint16_t kCodeCriticalFail = 83;  // the critical-error handler answered fail

// Error classes.
inline constexpr uint8_t kClassOutOfResource = 1;
inline constexpr uint8_t kClassAuthorization = 3;
inline constexpr uint8_t kClassSystemFailure = 6;
inline constexpr uint8_t kClassApplication = 7;
inline constexpr uint8_t kClassNotFound = 8;
inline constexpr uint8_t kClassLocked = 10;
inline constexpr uint8_t kClassMedia = 11;
inline constexpr uint8_t kClassExists = 12;
inline constexpr uint8_t kClassUnknown = 13;

// Error loci: the kind of device or resource involved.
inline constexpr uint8_t kLocusUnknown = 1;
inline constexpr uint8_t kLocusBlockDevice = 2;
inline constexpr uint8_t kLocusMemory = 5;

// Suggested actions. Up to kActionWaitRetry a failure may pass by itself (a sharing or lock
// conflict), so the retry policy retries it silently; above it the operator is told at once.
inline constexpr uint8_t kActionWaitRetry = 2;
inline constexpr uint8_t kActionAskUser = 3;
inline constexpr uint8_t kActionAbortCleanup = 4;
// The file layer's own: the failed handle is not one it opened.
inline constexpr uint8_t kActionUnknownHandle = 8;

// The extended errors that both the host and the fakes report.
inline constexpr ExtendedError kErrFileNotFound{kCodeFileNotFound, kClassNotFound, kLocusBlockDevice, kActionAskUser};
inline constexpr ExtendedError kErrPathNotFound{kCodePathNotFound, kClassNotFound, kLocusBlockDevice, kActionAskUser};
inline constexpr ExtendedError kErrAccessDenied{kCodeAccessDenied, kClassAuthorization, kLocusBlockDevice,
                                                kActionAskUser};
inline constexpr ExtendedError kErrSharingViolation{kCodeSharingViolation, kClassLocked, kLocusBlockDevice,
                                                    kActionWaitRetry};
inline constexpr ExtendedError kErrLockViolation{kCodeLockViolation, kClassLocked, kLocusBlockDevice, kActionWaitRetry};
// What DOS reports after a critical-error handler answered fail; the retry policy then puts the
// device error in place of code and action.
inline constexpr ExtendedError kErrCriticalFail{kCodeCriticalFail, kClassUnknown, kLocusBlockDevice,
                                                kActionAbortCleanup};
// Create new: something is already there.
inline constexpr ExtendedError kErrFileExists{kCodeFileExists, kClassExists, kLocusBlockDevice, kActionAskUser};
// A handle DOS does not know.
inline constexpr ExtendedError kErrBadHandle{kCodeBadHandle, kClassApplication, kLocusUnknown, kActionAbortCleanup};

// The open-mode byte: access in bits 0 to 2, sharing in bits 4 to 6, bit 7 not inherited.
inline constexpr uint8_t kAccessMask = 0x07;
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;
inline constexpr uint8_t kSharingShift = 4;
inline constexpr uint8_t kSharingMask = 0x07;  // after the shift
inline constexpr uint8_t kSharingCompat = 0;
inline constexpr uint8_t kSharingDenyAll = 1;  // deny read and write to others
inline constexpr uint8_t kSharingDenyWrite = 2;
inline constexpr uint8_t kSharingDenyRead = 3;
inline constexpr uint8_t kSharingDenyNone = 4;
inline constexpr uint8_t kModeNotInherited = 0x80;

constexpr uint8_t modeAccess(uint8_t mode) { return static_cast<uint8_t>(mode & kAccessMask); }
constexpr uint8_t modeSharing(uint8_t mode) { return static_cast<uint8_t>((mode >> kSharingShift) & kSharingMask); }
constexpr uint8_t makeOpenMode(uint8_t access, uint8_t sharing) {
    return static_cast<uint8_t>(access | (sharing << kSharingShift));
}

// The modes in use: the converters' user files and message base, and the export text file.
inline constexpr uint8_t kModeReadWriteDenyAll = makeOpenMode(kAccessReadWrite, kSharingDenyAll);  // 0x12
inline constexpr uint8_t kModeReadDenyNone = makeOpenMode(kAccessRead, kSharingDenyNone);          // 0x40

// File attributes, as a create takes them and a directory search reports them.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// Where a seek counts its offset from.
inline constexpr int kSeekStart = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

// The critical-error report: its flag bit for a device that allows a retry, and the device
// error numbers the host reports.
inline constexpr uint8_t kCriticalRetryAllowed = 0x10;
inline constexpr uint8_t kDeviceWriteProtect = 0;
inline constexpr uint8_t kDeviceNotReady = 2;
inline constexpr uint8_t kDeviceWriteFault = 10;
inline constexpr uint8_t kDeviceReadFault = 11;
inline constexpr uint8_t kDeviceGeneralFailure = 12;
// The device error the critical handler answers with a retry, recording nothing.
inline constexpr uint8_t kDeviceErrorAlwaysRetry = 0x24;
// Device error n of the critical report is error code n + 19.
inline constexpr uint16_t kDeviceCodeBase = 19;

// Ctrl-Z, the end-of-file mark of a DOS text file: what follows it is no longer text.
inline constexpr uint8_t kEndOfFileMark = 0x1A;

}  // namespace plat
