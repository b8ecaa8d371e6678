// The sound test's animations: a background strip and a cursor per visible row, the list and
// now-playing panels, the description panel and the moving background from
// "./grpdat/Gallery/gallery00.pat" and "./grpdat/System/cursor_ef00.pat", and the play and loop
// marks. The sound player builds them once its list has loaded and tells the marks what to show.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"

constexpr int32_t kSoundTestRowAnims = 24;

struct SoundTestAnimations {
    CPaniData galleryData, cursorData;
    CPaniData_AnimeManager backs, cursors, parts, background, playing, looping;
    std::array<CPaniData_Anime*, kSoundTestRowAnims> back{};
    std::array<CPaniData_Anime*, kSoundTestRowAnims> cursor{};
    CPaniData_Anime* info = nullptr;
    CPaniData_Anime* backgroundLoop = nullptr;
    CPaniData_Anime* listPanel = nullptr;
    CPaniData_Anime* modePanel = nullptr;
    CPaniData_Anime* playMark = nullptr;
    CPaniData_Anime* loopMark = nullptr;
    // "ON" or "OFF": what each mark was last told to show.
    std::string playLabel, loopLabel;

    // Builds every animation; the right-hand panel differs between the voice and BGM lists (mode 1)
    // and the winner demos (mode 0). A set that does not load leaves its animations without pictures.
    void Build(uint8_t mode);
    void Free();
    [[nodiscard]] bool Loaded() const { return galleryData.fileData != nullptr; }
    [[nodiscard]] bool CursorsLoaded() const { return cursorData.fileData != nullptr; }
    // The play mark is lit at frame 1 while shown; the loop mark at frame 1. A change restarts the
    // mark's label, an unchanged state keeps it running.
    void SetMarks(int32_t playFrame, int32_t playAlpha, int32_t loopFrame);
    void Step();
    // The row strips from the scroll position and the first row cursor at the list cursor.
    void DrawRows(int32_t scrollY, int32_t cursorX, int32_t cursorY);
    // The description panel is shown only while the cursor row has a description.
    void DrawParts(bool withInfo, bool withMarks);
};
