// Sample data of the online menus' resources: the text tables and menu-info files of
// "grpdat/Network/csv", the chat message table "message.csv", the chat sound lists, the icon,
// list, stage, room-chip, table and frame-rate sheets, the animation sets "replay00.pat" and
// "network_win00", and the character resources (dot faces of character 0, draw-priority offsets,
// battle-activity texts), the menu backgrounds "grpdat/MenuCommon/menu_bg00.pat" to "menu_bg09.pat"
// and the sample character's illustration "net_chr000.pat". "key.csv", "player_match.csv", "ver.csv", "network00.pat" and the BGM
// list "grpdat/CSel/bgmselect.txt" come with the match overlays', the storefront's and the
// stage-select sample data.
#pragma once

#include <string>
#include <vector>

#include "tools/sample_shapes.h"

class CSampleDataBuilder;

// The online menu animation file's own pictures ("grpdat/Network/new/network00.pat"): the slide
// show "network_bg_000" to "network_bg_011", the room background and the header bands and titles.
std::vector<Shape> OnlineMenuAnimationShapes();

// The rows of "grpdat/Network/csv/key.csv" (the help bar's and windows' key guides and notices) and
// of "grpdat/Network/csv/player_match.csv" (the player match's captions, words and notices).
std::string OnlineMenuKeyGuideRows();
std::string OnlineMenuPlayerMatchRows();

void AddNetworkMenuSampleData(CSampleDataBuilder& data);
