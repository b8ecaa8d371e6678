// The menu characters: the rows of "grpdat/Customize/AnnounceCharaList.csv", each a voice set the
// menus may speak with and switch on and off (the switches are repaired with the other stored
// choices).
#pragma once

#include <array>
#include <cstdint>

struct AnnounceCharaRow {
    char name[64] = {};
    int32_t picture = -1;  // nnn of ./grpdat/MainMenuCS/menucha/menucha_chrnnn.pat
    // 1: obtained only by buying; 2: never sold, usable only with its voice; else usable when
    // owned or with its voice, else sold.
    int32_t kind = 3;
    char folder[16] = {};  // the voice folder under se/mainmenu_se/
    int32_t slot = -1;  // 0-63 into the menu character flags; -1 none
    int32_t voice = -1;  // the announcer voice whose presence makes the row usable; -1 none
};

struct AnnounceCharaTable {
    static constexpr int32_t kRowCapacity = 64;
    std::array<AnnounceCharaRow, kRowCapacity> rows{};
    int32_t count = 0;
};

AnnounceCharaTable& GetAnnounceCharaTable();
// Fills the table from "grpdat/Customize/AnnounceCharaList.csv" (heading line first); a missing
// file leaves it empty. True when at least one row was read.
bool LoadAnnounceCharaList();
