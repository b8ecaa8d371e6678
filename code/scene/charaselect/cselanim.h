// The animated layer of the character-select screen: backgrounds and intro, one thumbnail per
// character slot, per-side cursors, faces and name plates, the random slot, each side's colour
// window with its arrow flashes, the name lines and the remaining-time digits. The screen writes
// the per-side records and the time value; Update turns them into visibility, restarts, positions
// and colours. Slot positions, thumbnail patterns and appearance delays come from
// "./grpdat/CSel/CSelAnim.ini".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/panimanager/pani_frame.h"

struct D3DTEX_ST;
class CIniFile;

constexpr const char* kCSelAnimTablePath = "./grpdat/CSel/CSelAnim.ini";
constexpr int32_t kCSelAnimMaxEntries = 32;

struct CSelAnimEntry {
    int32_t iconPatternCount = 5;
    std::string icon;        // at most 31 bytes
    std::string hiddenIcon;  // at most 31 bytes
    int32_t x = 0;
    int32_t y = 0;
    int32_t delay = 0;  // ticks
    std::string on1p, on2p, on1p2p;
};

// Reads the table from a loaded ini: sections "000".."031" in order; a missing section is replaced
// by "099" (appended, and reading stops) or skipped when "099" is missing too. Missing keys default
// (texts to the previous section's icon text, the pattern count to 5).
std::vector<CSelAnimEntry> ReadCSelAnimTable(CIniFile& ini);

struct CSelSideAnimState {
    int32_t cursorChara = -1;
    int32_t flashRequest = 0;
    int32_t onRandom = 0;
    int32_t restartFace = 0;
    int32_t cursorVisible = 1;
    int32_t colorIndex = 0;
    int32_t colorCount = 0;
    int32_t windowFlag = 0;
    int32_t windowState = 0;  // 0 closed, 1 opening, 2 open requested, 3 open
    int32_t previousWindowState = 0;
    std::array<int32_t, 4> words{0, 0, 0, 1};  // [2] the side's param, [3] the owner flag
};

struct CSelIconParts {
    CPaniData_Anime* face = nullptr;
    CPaniData_Anime* cursor = nullptr;
    CPaniData_Anime* namePlate = nullptr;
    CPaniData_Anime* extraMarker = nullptr;
    CPaniData_Anime* extraAnime = nullptr;

    void ShowMain(bool shown);
    void ShowExtra(bool shown);
    void FlashCursor();
};

class CSel_PAni {
public:
    CSel_PAni();
    virtual ~CSel_PAni();
    CSel_PAni(const CSel_PAni&) = delete;
    CSel_PAni& operator=(const CSel_PAni&) = delete;

    bool LoadAnimTable();
    void Update();
    void UpdateSingleColourWindow();
    void Render();
    void SetTimeLayer(int32_t priority);
    void ResetScreenState();
    void HideScreenParts();
    void RestartFace(int32_t side, int32_t chara);
    bool ShowIconParts(int32_t list, int32_t slot, int32_t selectedChara, int32_t onRandom, bool shown, bool flash);
    void UpdateTimeDigits();

    // Null when no animation has the name.
    [[nodiscard]] CPaniData_Anime* Find(const char* name);
    void Show(const char* name, bool shown);

    // Side 0 (1P) and 1 (2P).
    CSelSideAnimState& Side(int32_t side) { return sides_[size_t(side == 1 ? 1 : 0)]; }
    float time = -1.0f;
    [[nodiscard]] const std::vector<CSelAnimEntry>& Entries() const { return entries_; }
    [[nodiscard]] const std::vector<CSelIconParts>& IconList(int32_t list) const { return iconLists_[size_t(list)]; }
    [[nodiscard]] bool HasCommonData() const { return common_ != nullptr; }
    [[nodiscard]] bool HasCharaData(int32_t slot) const { return slot >= 0 && slot < kCSelAnimMaxEntries && charaData_[size_t(slot)] != nullptr; }
    [[nodiscard]] int32_t DelayRank(int32_t entry) const;
    CPaniData_AnimeManager& Manager() { return manager_; }
    [[nodiscard]] float Clock() const { return clock_; }
    [[nodiscard]] uint32_t UpdateCount() const { return updateCount_; }
    std::array<int32_t, 8> screenWords{};

private:
    void Build();
    void BuildColourWindow(int32_t side);
    void UpdateColourWindow(CSelSideAnimState& state, int32_t partSide);
    void UpdateArrows(CSelSideAnimState& state, int32_t partSide, int32_t leftX, int32_t rightX);

    std::unique_ptr<CPaniData> common_;
    std::array<std::unique_ptr<CPaniData>, kCSelAnimMaxEntries> charaData_;
    std::unique_ptr<CPaniData> randomFace_;
    std::array<CSelSideAnimState, 2> sides_;
    CPaniData_AnimeManager manager_;
    std::array<std::vector<CSelIconParts>, 3> iconLists_;
    float clock_ = 0.0f;
    uint32_t updateCount_ = 0;
    std::array<int32_t, 2> previousColor_{-1, -1};
    std::array<D3DTEX_ST*, 3> slideTextures_{};
    std::vector<CSelAnimEntry> entries_;
};
