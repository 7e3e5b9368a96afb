// File services on POSIX: sharing modes through open-file-description locks, device errors
// through the installed critical-error handler.
#pragma once
#include "platform/files.h"

namespace host {

class PosixFiles : public plat::FileServices {
public:
    int open(const char* path, uint8_t mode) override;
    int create(const char* path, uint8_t attributes) override;
    int32_t read(int handle, void* buffer, uint32_t count) override;
    int32_t write(int handle, const void* buffer, uint32_t count) override;
    int64_t seek(int handle, int64_t offset, int whence) override;
    int close(int handle) override;
    int dup(int handle) override;
    int probe(const char* path) override;
    int makeDir(const char* path) override;
    int removeDir(const char* path) override;
    int removeFile(const char* path) override;
    plat::ExtendedError lastError() override;
    plat::CriticalErrorHandler setCriticalErrorHandler(plat::CriticalErrorHandler handler) override;

private:
    void fail(int errnoValue, const char* path = nullptr);
    void failOnDevice();
    // True when the operation is to be repeated after a device error; false: failed.
    bool askCritical(int errnoValue, int op);

    plat::ExtendedError last_{};
    plat::CriticalErrorHandler critical_ = nullptr;
};

}  // namespace host
