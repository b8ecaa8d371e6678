// Memory episodes: talk scripts of a character's story the player can replay from the
// single-player menu. The arcade option page's episode row asks for the list; the list window
// shows the chosen character's episodes with their locks, and an unlocked one leaves for scene 48,
// which plays the talk over the stage and returns to the menu on the same list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/panimanager/pani_frame.h"
#include "code/scene_sub/scenedlgbase.h"

struct MEMORY_EPISODE_ENTRY {
    int32_t chara = 0;
    std::string suffix;
    std::string title;
    int32_t unlockKind = 0;   // 0 a stage reached, 1 an opponent beaten, other none
    int32_t unlockValue = 0;  // the stage number or the opponent's character
    int32_t talkVariant = -1;
};

// The episode table (a CSV text; row 0 is a header, rows 1..255 are read). Rows whose first cell
// is empty or "-1" are skipped, and so are rows of a character outside the 28 rows the save data
// keeps (logged).
std::vector<MEMORY_EPISODE_ENTRY> ParseMemoryEpisodeTable(std::vector<uint8_t> text);
// The lock of an episode from the save data: the character's highest stage, the opponents it beat
// and the story progress.
[[nodiscard]] bool IsMemoryEpisodeUnlocked(const MEMORY_EPISODE_ENTRY& entry);
// "BattleRes/talk/script/chr%03d/talk_chr%03d%s.txt" for the character and the suffix.
[[nodiscard]] std::string BuildMemoryEpisodePath(int32_t chara, const std::string& suffix);

// The list window over the arcade option page.
class CMemoryEpisodeList {
public:
    static constexpr int32_t kVisibleRows = 6;

    struct Row {
        int32_t id = 0;
        std::string text;
        bool unlocked = true;
    };

    // State 1 (fading in), alpha 0: one row per episode of the character, in table order, and a
    // last always-unlocked row that closes the list.
    void Open(int32_t chara, int32_t returnPage, const std::vector<MEMORY_EPISODE_ENTRY>& table,
              const char* closeRowText);
    void MoveUp();
    void MoveDown();
    // The fade of every frame: in at 0.1 a frame, out at 0.1; the rows go once it is out.
    void Fade();
    // The row under the cursor (scroll + cursor).
    [[nodiscard]] int32_t CurrentRow() const { return scroll + cursor; }
    [[nodiscard]] bool IsLastRow(int32_t row) const { return row == int32_t(rows.size()) - 1; }
    // The level light over the title and the head under it ("Single_LevelLight" and
    // "Single_LevelHead", frames 0 and 1 of "level_head%03d" in the menu's picture set).
    void BuildLevelLight(CPaniData* pictures);
    // Where the window's pieces stand at its alpha: the light and the head close in on the title
    // as the window fades in; the cursor sits on its row.
    static int32_t LevelLightY(float alpha) { return 360 - int32_t(154.0f * (0.2f * alpha + 0.8f)); }
    static int32_t LevelHeadY(float alpha) { return 360 - int32_t(60.0f * (0.2f * alpha + 0.8f)); }
    [[nodiscard]] int32_t CursorY() const { return 360 - (91 - 40 * cursor); }
    // The cursor animation's frame, every frame of the menu.
    void StepCursor();
    // The window, its title, the level light, the rows with the cursor, the scroll bar when more
    // rows than fit, and the key guide.
    void Draw(const char* characterName, const char* storyWord, const char* keyGuide) const;

    // 0 closed, 1 fading in, 2 open, 3 fading out, 4 closed after the fade.
    int32_t state = 4;
    float alpha = 0.0f;
    int32_t cursor = 0;
    int32_t scroll = 0;
    int32_t chara = -1;
    int32_t returnPage = 0;
    int32_t chosen = 0;
    std::vector<Row> rows;
    // The table entry of each row; -1 for the closing row.
    std::vector<int32_t> episodeOfRow;
    // The row cursor (the list window's dialog cursor) and the level light's animations.
    // (drawing places and renders them)
    mutable CSceneDlgCursor dialogCursor;
    mutable CPaniData_AnimeManager levelLight;
    CPaniData_Anime* light = nullptr;
    CPaniData_Anime* head = nullptr;
    int32_t frameCounter = 0;
};

// Scene 48's object: idle, loading, ready; the talk's path and the loader.
struct CMemoryEpisode {
    int32_t state = 1;
    int32_t frames = 0;
    int32_t failFrames = 0;
    int32_t done = 0;
    int32_t talkStarted = 0;
    std::string path;
    uint8_t loaderFinished = 0;
};
CMemoryEpisode& GetMemoryEpisode();
// The chosen row's talk variant, handed to the talk player every frame.
int32_t& EpisodeTalkVariant();

// The frame function of scene 48.
int32_t MemoryEpisodeProc();
