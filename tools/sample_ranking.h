// Sample data of the ranking screen under "grpdat/Ranking": the font texture "name_font00"
// (character cells, ordinal suffixes, the digit strip), the eight page titles "rank_t000" to
// "rank_t007" with their row bands, the row and diagram boards, the background animation
// "rank_BG00.pat" and the sample character's four pictures.
#pragma once

class CSampleDataBuilder;

void AddRankingSampleData(CSampleDataBuilder& data);
