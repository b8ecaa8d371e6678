/*
 * Loads two pattern files and turns them into the sprites that the sound player shows behind and
 * beside its rows. Build fills six animation managers and keeps raw pointers to the entries that
 * need later changes, and Free drops managers, pointers and pattern data together. Each frame the
 * player sets the marks and calls Step, then draws the rows and the parts. DrawRows advances the
 * strips and cursors itself, so Step leaves those two managers out.
 */
#include "code/scene/gallery/soundanims.h"

#include <cstdio>

#include "code/scene_sub/scenehelpers.h"

namespace {

constexpr const char* kSoundAnimGalleryPat = "./grpdat/Gallery/gallery00.pat";
constexpr const char* kSoundAnimCursorPat = "./grpdat/System/cursor_ef00.pat";
constexpr int32_t kSoundAnimRowStep = 40;

// Makes a picture that holds one frame and then ends, centred on a 1280 by 720 screen. The length
// is given in sixtieths of a second, so 10 becomes about 0.167 seconds.
CPaniData_Anime* Still(CPaniData_AnimeManager& m, CPaniData* data, const char* name, const char* frame, int32_t frames,
                       int32_t layer)
{
    CPaniData_Anime* a = m.Add(data, name);
    a->AddFrame(frame, float(frames) / 60.0f);
    a->AddEnd(true);
    a->SetPosition(640, 360);
    a->SetPrio(layer);
    a->SetView(1);
    return a;
}

// The remembered label must be cleared whenever the animation is rebuilt. Otherwise a fresh
// animation whose wanted label equals the old one would return here without being set to its tag.
void Play(CPaniData_Anime* a, std::string& current, const char* label)
{
    if (a == nullptr || current == label) return;
    a->Reset();
    a->SetFrameByTag(label);
    current = label;
}

}  // namespace

void SoundTestAnimations::Build(uint8_t mode)
{
    galleryData.Load(kSoundAnimGalleryPat);
    cursorData.Load(kSoundAnimCursorPat);
    for (int32_t n = 0; n < kSoundTestRowAnims; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "TEXTBACK_%02d", n);
        CPaniData_Anime* b = backs.Add(&cursorData, name);
        b->AddFrame("Rcursor592_na_000", 10.0f / 60.0f);
        b->AddEnd(true);
        b->SetPrio(3);
        b->SetView(1);
        back[size_t(n)] = b;

        std::snprintf(name, sizeof name, "CURSOR_%02d", n);
        CPaniData_Anime* c = cursors.Add(&cursorData, name);
        AddCursorLoopFrames("Rcursor592_ac_%03d", *c, 8, 45, 8);
        c->SetPrio(4);
        c->SetView(1);
        c->Reset();
        // Cursor 0 is the one DrawRows renders, so it alone is set to the START tag.
        if (n == 0) c->SetFrameByTag("START");
        cursor[size_t(n)] = c;
    }

    info = Still(parts, &galleryData, "GALLERY_INFO", "gallery_info01", 10, 26);
    listPanel = Still(parts, &galleryData, "GALLERY_BG_OVER_0", "gallery_side01", 10, 2);
    modePanel = Still(parts, &galleryData, "GALLERY_BG_OVER_1", mode == 1 ? "gallery_side10" : "gallery_side11", 10, 3);
    backgroundLoop = background.Add(&galleryData, "GALLERY_BG");
    AddNumberedFrames("gallery_bg%03d", *backgroundLoop, 0, 8, 180);
    backgroundLoop->AddJump(0);
    backgroundLoop->SetPosition(640, 360);
    backgroundLoop->SetPrio(1);

    playMark = playing.Add(&galleryData, "GALLERY_SOUNDPLAYER_PLAYING");
    playMark->AddTag("OFF");
    playMark->AddFrame("button_play_000", 4.0f / 60.0f);
    playMark->AddEnd(true);
    playMark->AddTag("ON");
    AddNumberedFrames("button_play_%03d", *playMark, 100, 4, 10);
    playMark->AddTagJump("ON");
    playMark->SetPosition(824, 242);
    playMark->SetPrio(32);

    loopMark = looping.Add(&galleryData, "GALLERY_SOUNDPLAYER_LOOP");
    loopMark->AddTag("OFF");
    loopMark->AddFrame("button_loop_000", 4.0f / 60.0f);
    loopMark->AddEnd(true);
    loopMark->AddTag("ON");
    loopMark->AddFrame("button_loop_100", 4.0f / 60.0f);
    loopMark->AddEnd(true);
    loopMark->SetPosition(954, 242);
    loopMark->SetPrio(32);
    // With both labels empty, the SetMarks call below sees a change for each mark and puts both on
    // OFF.
    playLabel.clear();
    loopLabel.clear();
    SetMarks(0, 0, 0);
}

void SoundTestAnimations::Free()
{
    // The managers are finalised before the pattern data their animations were built from.
    // Clearing playMark also matters to the player, whose Update builds the set again when that
    // pointer is null.
    for (CPaniData_AnimeManager* m : {&backs, &cursors, &parts, &background, &playing, &looping}) m->Finalize();
    back.fill(nullptr);
    cursor.fill(nullptr);
    info = backgroundLoop = listPanel = modePanel = playMark = loopMark = nullptr;
    playLabel.clear();
    loopLabel.clear();
    galleryData.Free();
    cursorData.Free();
}

void SoundTestAnimations::SetMarks(int32_t playFrame, int32_t playAlpha, int32_t loopFrame)
{
    Play(playMark, playLabel, playFrame == 1 && playAlpha != 0 ? "ON" : "OFF");
    Play(loopMark, loopLabel, loopFrame == 1 ? "ON" : "OFF");
}

void SoundTestAnimations::Step()
{
    for (CPaniData_AnimeManager* m : {&parts, &background, &playing, &looping}) m->Update();
    if (backgroundLoop != nullptr) backgroundLoop->Update();
}

void SoundTestAnimations::DrawRows(int32_t scrollY, int32_t cursorX, int32_t cursorY)
{
    backs.Update();
    cursors.Update();
    // Strips move by the remainder of the scroll, so a few sprites serve a list of any length. At
    // scrollY 100 the shift is 20: strip 0 would stand at 110 and is skipped, strip 1 stands at
    // 150.
    const int32_t shift = scrollY % kSoundAnimRowStep;
    for (int32_t k = 0; k < kSoundTestRowAnims; ++k) {
        CPaniData_Anime* b = back[size_t(k)];
        const int32_t y = 130 + kSoundAnimRowStep * k - shift;
        if (b == nullptr || y < 130 || y > 610) continue;
        b->SetPosition(64, y);
        b->Render();
    }
    if (cursor[0] != nullptr) {
        // The offsets line the cursor up with the strips: a list cursor at 641, 60 with no scroll
        // lands on 64, 130, the place of strip 0.
        cursor[0]->SetPosition(cursorX - 577, cursorY - scrollY + 70);
        cursor[0]->SetView(1);
        cursor[0]->Render();
    }
}

void SoundTestAnimations::DrawParts(bool withInfo, bool withMarks)
{
    if (info != nullptr) info->SetView(withInfo ? 1 : 0);
    if (withMarks) {
        playing.Render();
        looping.Render();
    }
    parts.Render();
    background.Render();
}
