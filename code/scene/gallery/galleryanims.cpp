/*
 * Builds the gallery's animations from two picture sets and hands the scene raw pointers to them.
 * The managers make the animations, so the pointers hold only between Build and Free. The scene
 * calls Step with its own state number each frame, which decides what moves, and calls the draw
 * methods separately. PlayLeft and PlayThumb jump to a label and record it.
 */
#include "code/scene/gallery/galleryanims.h"

#include <cstdio>

#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kGalleryPat = "./grpdat/Gallery/gallery00.pat";
constexpr const char* kCursorPat = "./grpdat/System/cursor_ef00.pat";

// Makes a still: a single frame followed by an end mark, then its place, layer and visibility.
CPaniData_Anime* Part(CPaniData_AnimeManager& m, CPaniData* data, const char* name, const char* frame, int32_t x, int32_t y,
                      int32_t layer, bool shown)
{
    CPaniData_Anime* a = m.Add(data, name);
    a->AddFrame(frame, 1.0f / 60.0f);
    a->AddEnd(true);
    a->SetPosition(x, y);
    a->SetPrio(layer);
    a->SetView(shown ? 1 : 0);
    return a;
}

// The middle of bar n as the scene draws it: the bars start at 96 + 40 * n and are 32 high, so
// entry 0 gives 112 and entry 11 gives 552.
int32_t LeftCursorY(int32_t n) { return 112 + 40 * n; }

}  // namespace

void GalleryAnimations::Build()
{
    galleryData.Load(kGalleryPat);
    cursorData.Load(kCursorPat);
    info = Part(parts, &galleryData, "GALLERY_INFO", "gallery_info00", 640, 360, 26, true);
    side = Part(parts, &galleryData, "GALLERY_SIDE", "gallery_side00", 640, 360, 26, true);
    viewBackdrop = Part(parts, &galleryData, "GALLERY_VIEW_BG", "gallery_viewbg00", 640, 360, 2, false);
    titleBar = Part(parts, &galleryData, "GALLERY_TITLE_BAR", "gallery_titlebar00", 0, 30, 3, false);

    backgroundLoop = background.Add(&galleryData, "GALLERY_BG");
    AddNumberedFrames("gallery_bg%03d", *backgroundLoop, 0, 8, 180);
    backgroundLoop->AddJump(0);
    backgroundLoop->SetPosition(640, 360);
    backgroundLoop->SetPrio(1);

    for (int32_t n = 0; n < kGalleryLeftCursors; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", n);
        CPaniData_Anime* a = leftManagers[size_t(n)].Add(&cursorData, name);
        // This function tags only NO_SELECT, SUB_START and SUB_END. The START, END and WAIT labels
        // also used with this cursor depend on AddCursorLoopFrames.
        a->AddTag("NO_SELECT");
        AddNumberedFrames("Lcursor352_ac_%03d", *a, 0, 1, 4);
        a->AddEnd(true);
        AddCursorLoopFrames("Lcursor352_ac_%03d", *a, 4, 45, 4);
        a->AddTag("SUB_START");
        AddNumberedFrames("Lcursor352_na_%03d", *a, 0, 4, 4);
        a->AddEnd(true);
        a->AddTag("SUB_END");
        AddNumberedFrames("Lcursor352_na_%03d", *a, 200, 4, 4);
        // After the SUB_END frames the cursor goes back to its waiting loop without playing START
        // again.
        a->AddTagJump("WAIT");
        a->SetPosition(0, LeftCursorY(n));
        a->SetPrio(28);
        left[size_t(n)] = a;
        PlayLeft(n, n == 0 ? "START" : "NO_SELECT");
    }

    thumb = thumbManager.Add(&cursorData, "THUMB_CURSOR");
    AddCursorLoopFrames("gal_cursor_ac_%03d", *thumb, 3, 20, 3);
    thumb->SetPrio(25);
    thumbLabel.clear();
}

void GalleryAnimations::Free()
{
    // The animations go before the picture sets they were built on, and the pointers are cleared
    // at once so that the null checks below make later calls do nothing.
    parts.Finalize();
    background.Finalize();
    thumbManager.Finalize();
    for (CPaniData_AnimeManager& m : leftManagers) m.Finalize();
    info = side = viewBackdrop = titleBar = backgroundLoop = thumb = nullptr;
    left.fill(nullptr);
    leftLabel.fill(std::string());
    thumbLabel.clear();
    galleryData.Free();
    cursorData.Free();
}

void GalleryAnimations::PlayLeft(int32_t n, const char* label)
{
    if (n < 0 || n >= kGalleryLeftCursors || left[size_t(n)] == nullptr) return;
    CPaniData_Anime* a = left[size_t(n)];
    // Reset comes before the position and the label, so that both are set on the fresh animation.
    if (std::string(label) == "SUB_END") {
        a->Reset();
        a->SetPosition(0, LeftCursorY(n));
    }
    a->SetFrameByTag(label);
    leftLabel[size_t(n)] = label;
}

void GalleryAnimations::PlayThumb(const char* label)
{
    if (thumb == nullptr) return;
    if (std::string(label) == "START") thumb->Reset();
    thumb->SetFrameByTag(label);
    thumbLabel = label;
}

void GalleryAnimations::ShowViewer(bool shown)
{
    for (CPaniData_Anime* a : {viewBackdrop, titleBar}) {
        if (a == nullptr) continue;
        a->SetView(shown ? 1 : 0);
        // Step never updates the parts manager, so the changed visibility is passed on here.
        a->Update();
    }
}

void GalleryAnimations::Step(int32_t state, int32_t thumbX, int32_t thumbY)
{
    if (backgroundLoop != nullptr && state == 1) backgroundLoop->Update();
    background.Update();
    // The numbers are the scene's states: 0 the category column, 1 the grid, 8 the fade-in. In the
    // viewer, movie, sound and purchase states the cursors hold still while the background goes
    // on.
    if (state == 0 || state == 1) {
        for (CPaniData_AnimeManager& m : leftManagers) m.Update();
    }
    if (state == 0 || state == 1 || state == 8) {
        for (CPaniData_Anime* a : left)
            if (a != nullptr) a->Update();
    }
    if ((state == 0 || state == 1) && thumb != nullptr) {
        // The place is set before the update, so the cursor follows this frame's position.
        thumb->SetPosition(thumbX, thumbY);
        thumbManager.Update();
    }
}

void GalleryAnimations::DrawColumnParts()
{
    for (CPaniData_Anime* a : {side, info})
        if (a != nullptr) a->Render();
    background.Render();
}

void GalleryAnimations::DrawCursors()
{
    for (CPaniData_AnimeManager& m : leftManagers) m.Render();
    thumbManager.Render();
}

void GalleryAnimations::DrawViewerParts(bool withTitleBar)
{
    if (viewBackdrop != nullptr) viewBackdrop->Render();
    if (withTitleBar && titleBar != nullptr) titleBar->Render();
}
