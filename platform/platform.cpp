#include "platform/platform.h"

namespace plat {

namespace {
Services installed;
}

Services& services() { return installed; }

void install(const Services& services) { installed = services; }

}  // namespace plat
