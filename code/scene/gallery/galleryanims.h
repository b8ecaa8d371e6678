// The gallery's animations: the parts (side panel, info panel, viewer backdrop and title bar) from
// "./grpdat/Gallery/gallery00.pat", the moving background, a cursor per category entry and the
// thumbnail cursor from "./grpdat/System/cursor_ef00.pat". The scene plays their labels as the
// player moves; each remembers the label it was last told to play.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"

constexpr int32_t kGalleryLeftCursors = 12;

struct GalleryAnimations {
    CPaniData galleryData, cursorData;
    CPaniData_AnimeManager parts, background, thumbManager;
    std::array<CPaniData_AnimeManager, kGalleryLeftCursors> leftManagers;
    CPaniData_Anime* info = nullptr;
    CPaniData_Anime* side = nullptr;
    CPaniData_Anime* viewBackdrop = nullptr;
    CPaniData_Anime* titleBar = nullptr;
    CPaniData_Anime* backgroundLoop = nullptr;
    std::array<CPaniData_Anime*, kGalleryLeftCursors> left{};
    CPaniData_Anime* thumb = nullptr;
    std::array<std::string, kGalleryLeftCursors> leftLabel;
    std::string thumbLabel;

    // Loads both sets and builds every animation; entry 0's cursor starts at "START", the others
    // at "NO_SELECT". A set that does not load leaves its animations without pictures.
    void Build();
    void Free();
    // Category entry n's cursor (0..11) plays a label; its position goes back home on "SUB_END".
    void PlayLeft(int32_t n, const char* label);
    void PlayThumb(const char* label);
    // The viewer's backdrop and title bar shown or hidden.
    void ShowViewer(bool shown);
    // One frame before the scene's state step (state of the scene; the thumbnail cursor's place).
    void Step(int32_t state, int32_t thumbX, int32_t thumbY);
    void DrawColumnParts();
    void DrawCursors();
    void DrawViewerParts(bool withTitleBar);
};
