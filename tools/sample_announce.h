// The patterns the battle's calls play: every frame name of the round, FIGHT, finish, winner and
// lesson calls (added to the announcement files), the winner name plates of the sample character
// ("rc_cname_sample.pat") and the cut-in background and special-finish file ("cutinBG00.pat").
// Each frame shows the emblem parts, grown in, held and shrunk away by its number.
#pragma once

#include <cstdint>

class CPatWriter;
class CSampleDataBuilder;

// Adds the call patterns from pattern index `first` on to a file whose parts are the emblem's
// (0 disc, 1 bar, 2 diamond, 3 ring, 4 donut); returns the next free index.
int32_t AddAnnounceCallPatterns(CPatWriter& w, int32_t first);
void AddAnnounceSampleData(CSampleDataBuilder& data);
