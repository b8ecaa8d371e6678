// What the battle objects keep of the cockpit's gauges: the special gauge of every object. The
// cockpit drawing reads it; the gauge's own step and gains belong to the gauge code.
#pragma once

#include "code/btlfunc/gauge/spgauge.h"
