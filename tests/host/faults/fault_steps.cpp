// Drives the file layer on the real host, one step per argument, for tests that run it under
// the fault-injecting preload library. Steps:
//   open:<mode in hex>:<path>   read:<count>   write:<count>   seek:<offset>   heal:<path>
// (heal removes path, the marker that keeps the injected device failing). One line per step:
//   <step> -> <result (open: 0 or -1)> code=<code> device=<deviceCode> pos=<position>[ data=<bytes read>]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/file.h"
#include "fileio/handlers.h"
#include "platform/host/host.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    host::hostStart();
    sysInstallHandlers();
    FileHandle handle = -1;
    std::vector<char> buffer(65536);
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const size_t colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
        long result = 0;
        std::string data;
        if (verb == "open") {
            const size_t second = rest.find(':');
            const auto mode = static_cast<uint8_t>(std::strtoul(rest.substr(0, second).c_str(), nullptr, 16));
            handle = fileOpen(rest.substr(second + 1).c_str(), mode);
            result = handle >= 0 ? 0 : -1;  // the number itself depends on what was inherited
        } else if (verb == "read") {
            const auto count = static_cast<uint16_t>(std::atol(rest.c_str()));
            result = fileRead(handle, buffer.data(), count);
            if (result > 0) data.assign(buffer.data(), static_cast<size_t>(result));
        } else if (verb == "write") {
            const auto count = static_cast<uint16_t>(std::atol(rest.c_str()));
            std::memset(buffer.data(), 'w', count);
            result = fileWrite(handle, buffer.data(), count);
        } else if (verb == "seek") {
            result = fileSeek(handle, static_cast<int32_t>(std::atol(rest.c_str())), 0);
        } else if (verb == "heal") {
            result = std::remove(rest.c_str());
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 2;
        }
        const long position = handle >= 0 ? static_cast<long>(fileSeek(handle, 0, plat::kSeekCurrent)) : -1;
        std::printf("%s -> %ld code=%u device=%u pos=%ld%s%s\n", verb.c_str(), result, unsigned{fileErrorState().code},
                    unsigned{criticalErrorRecord().deviceCode}, position, data.empty() ? "" : " data=", data.c_str());
    }
    if (handle >= 0) fileClose(handle);
    host::hostStop();
    return 0;
}
