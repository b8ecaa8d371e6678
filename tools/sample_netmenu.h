// Sample data of the online menus' resources: the text tables and menu-info files of
// "grpdat/Network/csv", the chat message table "message.csv", the chat sound lists, the BGM list
// "grpdat/CSel/bgmselect.txt", and the icon, list, stage, room-chip, table and frame-rate sheets
// with the animation sets "replay00.pat", "network00.pat" and "network_win00".
#pragma once

class CSampleDataBuilder;

void AddNetworkMenuSampleData(CSampleDataBuilder& data);
