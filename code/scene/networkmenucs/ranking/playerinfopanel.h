// The full-screen information panel about a player: a window that slides and fades in, the
// player's name and comment, a caption, and six pages the player turns with left and right (the
// card, the character statistics, the matchup table, two value lists and the battle activity).
// Confirm or cancel closes it; button 1 asks the owner for the profile's replay. Its two text
// lines are built from key-guide texts (the situation, and a count out of a total).
#pragma once

#include <cstdint>
#include <string>

#include "code/scene_sub/netwidgets/nethelpbar.h"
#include "code/scene_sub/netwidgets/posmover.h"

class CNetworkPlayerProfile;

class CNetworkPlayerInfoPanel {
public:
    static constexpr int32_t kPages = 6;
    // The page whose start button opens the owner's conditions window.
    static constexpr int32_t kActivityPage = 5;

    CNetworkPlayerInfoPanel();

    // 0 reset, 1 opening, 2 building, 3 card loading, 4 pages, 5 and 6 download failed, 7 closing,
    // 8 finished.
    int32_t state = 0;
    bool finished = false;
    int32_t finishedResult = 0;
    int32_t result = 0;
    // Set by button 1 on a page; the owner reads and clears it.
    bool profileRequest = false;
    // 1 or 2: how the owner opened the panel (which buttons close the error view).
    int32_t openingKind = 1;
    int32_t page = 0;
    // 2 downloading, 3 and 4 failed, 5 ready: the state of the shown player's profile.
    int32_t downloadState = 5;
    const CNetworkPlayerProfile* profile = nullptr;
    std::string name;
    std::string comment;
    // The window: its slide (0 to 100) and its alpha (0 to 255).
    CPowPosMover slide;
    CPowPosMover fade;
    CNetworkMenuHelpBar firstLine;
    CNetworkMenuHelpBar secondLine;

    // Opens on a profile (its download state given by the owner).
    void Open(int32_t kind, const CNetworkPlayerProfile* shown, int32_t profileState);
    void Close();
    void Update();
    void Draw(bool withPage);

    // The key-guide message of the situation line: kind 1: 41, 43 (second only), 42 (first only),
    // 44 (both); kind 2: 46, 48, 47, 49; other kinds 44.
    [[nodiscard]] static int32_t SituationMessage(bool first, int32_t kind, bool second);
    // The first line: the message, after the prefix and a blank when there is a prefix; the
    // second: key-guide texts 57 + v, then v + 1, 63, the total and 64.
    void SetLines(int32_t message, int32_t value, int32_t total, const char* prefix);
    // The caption at the top right: the fixed prefix and the text (empty for an empty text).
    [[nodiscard]] static std::string CaptionText(const char* text);
    static void SetPanelLayer(int32_t layer);
    [[nodiscard]] static int32_t GetPanelLayer();

private:
    void UpdatePages();
    void ShowPageLines();
    void DrawWindow() const;
    void DrawPage() const;
    [[nodiscard]] bool WindowArrived() const;
};
