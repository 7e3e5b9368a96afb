#include "platform/platform.h"

namespace plat {

Services platform_detail::installed;

void install(const Services& services) { platform_detail::installed = services; }

}  // namespace plat
