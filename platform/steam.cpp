/*
 * Defines the process-wide overlay flag, which starts at 0, not shown.
 */
#include "platform/steam.h"

namespace plx {

std::atomic<std::uint8_t> Steam::overlayActive{0};

}  // namespace plx
