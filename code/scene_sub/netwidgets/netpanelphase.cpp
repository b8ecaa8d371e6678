/*
 * Prints the phase as a plain number, so kShown reads 2.
 */
#include "code/scene_sub/netwidgets/netpanelphase.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, NetworkPanelPhase phase) { return out << int32_t(phase); }
