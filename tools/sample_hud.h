// The battle HUD's sample graphics.
#pragma once

#include <cstdint>
#include <vector>

class CSampleDataBuilder;

// "grpdat/System/sys_combo00.pat": the text log's glyphs ("chr_032" to "chr_126"), the combo
// counter's digits and labels (plain and the invalid style in red), the damage digit blocks and
// the splash frames "hit_blood000" to "hit_blood005" (and their red "_r" twins). The letters come
// from the system font; without one the glyph cells stay empty. Also the cockpit's sheets
// "grpdat/Cockpit/gauge_00", "gauge_02", "gauge_03" and the sample character's
// "grpdat/Cockpit/chara/gauge_chr000", painted at the rectangles the cockpit draws from, the
// cockpit's and the round-state judge's effect animations ("gauge_ef01.pat", "gauge_ef00.pat")
// and the sample character's colour bars ("grpdat/CharaColorBar/cb_sample.txt").
void AddHudSampleData(CSampleDataBuilder& data);
// The bytes of that file.
std::vector<uint8_t> HudComboPatFile();
