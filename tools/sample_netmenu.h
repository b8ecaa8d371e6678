// Sample data of the online menus' resources: the text tables and menu-info files of
// "grpdat/Network/csv", the chat message table "message.csv", the chat sound lists, the icon,
// list, stage, room-chip, table and frame-rate sheets, the animation sets "replay00.pat" and
// "network_win00", and the character resources (dot faces of character 0, draw-priority offsets,
// battle-activity texts). "key.csv", "player_match.csv", "ver.csv", "network00.pat" and the BGM
// list "grpdat/CSel/bgmselect.txt" come with the match overlays', the storefront's and the
// stage-select sample data.
#pragma once

class CSampleDataBuilder;

void AddNetworkMenuSampleData(CSampleDataBuilder& data);
