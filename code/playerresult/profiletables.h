// The player card's and customise menus' tables as game-data initialisation loads them, and the
// texts of the arcade card-service emulation.
#pragma once

#include <cstdint>

bool LoadPlayerBoardResourceTables();
// The list loads answer their counts.
int32_t LoadTitleList();            // "System/str_jp/TitleList.csv"
int32_t LoadCustomizeFrameList();
int32_t LoadCustomizePanelList();
int32_t LoadCustomizeCharaList();
int32_t LoadCustomizeBaseList();
int32_t LoadPlayerInfoItemTexts();  // "System/str_jp/CustomizePlayerInfoItemText.csv"
bool LoadAnnounceCharaList();
bool LoadPlayBonusTable();          // "./System/PlayBonusTbl.txt"

// The card-service emulation's text of a kind (5: hint line, 6: offline line); null for a kind
// without text.
const char* GetCardServiceText(int32_t kind);
