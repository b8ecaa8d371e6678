// The storefront's sample files: the title's achievement list ("storefront/achievements.txt",
// names "%03d" of the trophy ids, index 0 the completion achievement).
#pragma once

#include "tools/sampledata.h"

void AddStorefrontSampleData(CSampleDataBuilder& data);
