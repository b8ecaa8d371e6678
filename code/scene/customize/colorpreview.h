// What the colour pages of the customise scene share: the fighter preview in one colour, drawn by
// the colour-edit preview worker; the character icon grid laid out as on character select with its
// cursor; the pages' backdrop; and the globals that carry the chosen character between the default
// colour chooser and the colour list.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "code/loadcharaset/selecticonlist.h"

class CPaniData;
class CPaniData_Anime;
class CPaniData_AnimeManager;

// The character whose colours the colour list shows (written by the chooser; kept between visits).
int32_t& DefaultColorChara();
// 1 while the colour list was opened from the chooser by a confirm: the chooser then comes back
// without its icon intro.
uint8_t& ColorPageReturnFlag();
// The chooser's cursor cell, kept between visits.
struct DefaultColorCursorState {
    int32_t row = 0;
    int32_t column = 0;
};
DefaultColorCursorState& DefaultColorCursor();

// A character's default colour (0-46) in the local record; 0 outside 0-27.
int32_t GetCharaDefaultColor(int32_t chara);
// Sets it; marks the record changed when the byte changes.
void SetCharaDefaultColor(int32_t chara, int32_t colour);
// Whether the character table has a living entry for the index.
bool IsCharaInUse(int32_t chara);
// The name of colour `colour` of the character (empty when the table has none).
const char* CharaColorName(int32_t chara, int32_t colour);

// The fighter of a colour page, drawn through the colour-edit preview worker.
class CharaColorPreview {
public:
    // Every field zero.
    void Clear();
    // Empties the sprite texture cache, stops the worker, then clears.
    void Reset();
    // Starts the worker loading the character, with the character's first custom colours (the
    // second for the partner of a pair); the preview fades in again once it is loaded.
    void SetCharacter(int32_t chara);
    // Asks the running worker for another character; it fades in once loaded.
    void RequestCharacter(int32_t chara);
    // Shows colour 0-41 on all parts, or custom colour 42-46 of the character; nothing while the
    // worker is busy.
    void SetColor(int32_t colour);
    // The fighter with its foot at y 584 (a pair side by side); nothing for no character or a busy
    // worker.
    void Draw() const;
    // Polls the worker and, once it is ready, fades the fighter in by 32 a frame.
    void StepFade();
    // The worker has a character loaded and takes colours.
    [[nodiscard]] static bool WorkerReady();

    int32_t character = 0;
    std::array<int32_t, 8> startColors{};
    int32_t alpha = 0;
};
// The preview the custom colour editor uses.
CharaColorPreview& SharedCharaColorPreview();

// One icon animation per entry of the icon list ("CharaIcon_<n>") on layer 121: its intro, and the
// "out" and "in" labels. With `skipIntro` the icons stand finished at once; without, each starts
// after its entry's delay.
void BuildCharaIconAnimes(CPaniData_AnimeManager& icons, CPaniData* iconData, const std::vector<SELECT_ICON>& entries,
                          bool skipIntro);
// The character grid's "charasel_cursor" (four frames of 20, repeating) on the layer.
CPaniData_Anime* AddCharaGridCursor(CPaniData_AnimeManager& manager, CPaniData* cursorData, int32_t layer);
// The grid cursor's fade-in by the page's frame counter: hidden before 55, then 0, 51, ..., 204,
// opaque from 60. Negative while hidden.
int32_t CharaGridCursorAlpha(int32_t frameCount);
// Shows the cursor animation at (x, y) with the fade of the frame counter.
void PlaceCharaGridCursor(CPaniData_Anime* cursor, int32_t x, int32_t y, int32_t frameCount);
// The grid pages' still backdrop at (640, 360), each keeping its frame: background (layer 3), help
// box of `helpFrame` (4), header of `headerFrame` (5), point box (6).
void AddCharaGridBackdrops(CPaniData_AnimeManager& manager, CPaniData* pageData, const char* helpName,
                           const char* helpFrame, const char* headerFrame);
// The colour pages' backdrop: the grid pages' still backdrop, then the shadow loop (5).
void AddColourPageBackdrops(CPaniData_AnimeManager& manager, CPaniData* pageData, const char* helpName,
                            const char* helpFrame, const char* headerFrame);
// Whether every pattern data given is loaded.
bool PatternDataLoaded(std::initializer_list<const CPaniData*> data);
