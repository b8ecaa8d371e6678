// The developer mode list (scene 4): a plain-text list of game modes and screens on a green
// background. Up and down pick a line; confirm (or any newly pressed button) decides; lines that
// start a battle first ask which controllers take part. The list only records the chosen line's
// key and the deciding side; the frame function acts on the key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/squirrelfunc/sqsquirrel.h"

struct D3DTEX_ST;

class CSceneMainMenu {
public:
    struct Entry {
        std::string label;
        std::string key;
    };

    CSceneMainMenu();
    virtual ~CSceneMainMenu();

    CSqScriptHandle script;
    std::vector<Entry> entries;
    int32_t cursor = 0;
    int32_t chosen = 0;
    int32_t side = 0;
    int32_t done = 0;
    int32_t phase = 0;  // 0 list, 1 pad selection
    int32_t phaseCount = 0;
    int32_t frameCount = 0;
    std::string result;
    D3DTEX_ST* texture = nullptr;
};
CSceneMainMenu& GetDevModeList();

void DevModeListBuild();
int32_t DevModeListUpdate();
int32_t DevModeListDraw();
// Copies the chosen key into the result and frees the list. Returns 1.
int32_t DevModeListFinish();
// Players the chosen entry's key needs: 0, 1 or 2 (0 for a missing entry).
int32_t DevModeListPlayers();
int32_t DevModeListPlayersForKey(const std::string& key);
// The index of "ReturnTitle" (0 when absent).
int32_t DevModeListReturnTitleIndex();
void DrawDevModeListBackground();
void DrawDevModeListLine(int32_t y);

// The frame function of scene 4: builds the list on entry, runs and draws it, and acts on the
// chosen key. Returns 1.
int32_t DevModeListProc();
