#include "platform/platform.h"

namespace plat {

Services platform_detail::installed;

void install(const Services& services) { platform_detail::installed = services; }

// The moving transfers as the two calls they stand for; a service overrides them only to answer
// the same sooner.
int32_t FileServices::readAt(int handle, int64_t offset, void* buffer, uint32_t count, const uint8_t*& bytes) {
    bytes = static_cast<const uint8_t*>(buffer);
    if (seek(handle, offset, kSeekStart) < 0) return kMoveFailed;
    return read(handle, buffer, count);
}

int32_t FileServices::writeAtEnd(int handle, const void* buffer, uint32_t count, int64_t lowest, int64_t highest) {
    const int64_t end = seek(handle, 0, kSeekEnd);
    if (end < 0) return kMoveFailed;
    if (end < lowest || end > highest) return kEndOutOfRange;
    return write(handle, buffer, count);
}

}  // namespace plat
