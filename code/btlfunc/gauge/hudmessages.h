// The small messages over each side of the battle screen: the hit notice (counter, punish and
// round-state break), the system window with its lines, and the text log of up to seven short
// lines under the side's gauges. They draw patterns of the HUD's combo data ("sys_combo00.pat")
// and their whole state travels with the battle.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "base/bytestream.h"

// The HUD's combo data: notices, windows, the log's glyphs and the combo counter patterns.
CPaniData& HudComboData();
// Loads it (a missing file leaves it empty) and indexes its glyph patterns.
void LoadHudComboData();
// The pattern of a character code of the text log (codes 0-127; "chr_%03d" in the data); -1 none.
int32_t HudGlyphPattern(uint8_t code);

// The notice and the window share one shape: six words and their own tracks.
struct HUD_MESSAGE_ELEMENT {
    int32_t active = 0;
    int32_t side = 0;
    int32_t kind = -1;
    int32_t reserved0 = 0;
    int32_t counter = 0;
    int32_t reserved1 = 0;
    CPaniData_AnimeManager animes;

    void SaveWords(bytes::ByteWriter& out) const;
    void LoadWords(bytes::ByteReader& in);
    void ShowOnly(const char* name);
};

struct HIT_NOTICE : HUD_MESSAGE_ELEMENT {
    static constexpr int32_t kCounter = 1;
    static constexpr int32_t kPunish = 10;
    static constexpr int32_t kKxtBreak = 11;
    // Restarts the notice; only the track of its kind is shown (kinds without a track show none).
    void Start(int32_t kind);
};

struct SYSTEM_WINDOW : HUD_MESSAGE_ELEMENT {
    void Open(int32_t kind);
};

struct WINDOW_LINE {
    int32_t active = 1;
    int32_t reserved = 0;
    int32_t phase = -1;  // -1 new, 0 shown, 100 fading
    int32_t timer = 0;
    float alpha = 0.0f;
    std::string text;
};

struct TEXT_LOG_ENTRY {
    std::string text;
    int32_t state = 0;  // 0 empty, 1 shown, 2 appearing, 3 moving down, 4 last place fading, 5 fading
    int32_t timer = 0;
    int32_t age = 0;
    int32_t colour = 0;
};

struct TEXT_LOG {
    static constexpr int kEntries = 7;
    int32_t state = 0;  // 0 idle, 1 showing
    int32_t reserved = 0;
    std::array<TEXT_LOG_ENTRY, kEntries> entries{};
};

struct BTL_HUD_MESSAGES {
    BTL_HUD_MESSAGES* owner = nullptr;
    int32_t side = 0;
    HIT_NOTICE notice;
    SYSTEM_WINDOW window;
    std::vector<WINDOW_LINE> lines;
    TEXT_LOG log;
    std::array<int32_t, 6> reserved{-1, 0, 0, 0, 0, 0};

    void Init(int32_t s);
    void Reset();
    void Update();
    void Render();
    void Release();
    void StartKxtBreakNotice();
    // Adds a line to the text log (texts are single-byte characters); colour 0, 1 or 2.
    void Post(const std::string& text, int32_t colour);

    // The length written or read; loading answers 0 for a block that does not read whole.
    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);

private:
    void UpdateLog();
    void RenderLog();
};

// The two sides' records.
std::array<BTL_HUD_MESSAGES, 2>& HudMessages();
