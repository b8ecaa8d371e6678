// The talk's screen objects: the characters, the speaker and event pictures, the background, the
// shake, the colour layers, and the overlay parts and message window bound to the talk's
// animation set. The talk's commands act on them through the operations below; the talk player
// steps and draws them once a frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/panimanager/pani_frame.h"
#include "code/talk/talkchara.h"
#include "code/talk/talkparts.h"
#include "code/talk/talkpicture.h"
#include "code/talk/talkwindow.h"

// A full-screen fade of a talk: one rectangle whose alpha runs from a start value by a change
// over a number of frames.
struct TalkScreenFade {
    bool active = false;
    uint32_t colour = 0;
    int32_t alphaStart = 0;
    int32_t alphaChange = 0;
    int32_t frame = 0;
    int32_t frameCount = 0;
    int32_t priority = 0;
    void Start(uint32_t rgb, int32_t from, int32_t to, int32_t frames, int32_t layer);
    void Step();
    [[nodiscard]] bool AtLastFrame() const { return frame >= frameCount; }
    [[nodiscard]] bool IsRunning() const { return active && !AtLastFrame(); }
    [[nodiscard]] int32_t Alpha() const;
    // Queues the fade's rectangle when it is active.
    void Draw() const;
};

class CTalkScreenObjects {
public:
    // Stepped and drawn in this order: characters, speaker picture, event pictures, background.
    static constexpr int32_t kCharaSlots = 5, kEventSlots = 3, kColourLayers = 3;
    // The layer of the key-wait marks and of the page they follow.
    static constexpr int32_t kKeyWaitPriority = 771;

    // Every object back to a fresh talk (nothing released).
    void Clear();
    // The pictures' textures released and the parts unbound.
    void Release();
    // Binds the parts and the window to their animations of the animation set (null: none).
    void Bind(CPaniData* animationSet);
    void Unbind();
    void Update();
    // The pictures and characters, shaken, with the monochrome technique when it is on.
    void Draw();
    // The colour layers' rectangles.
    void DrawColourLayers() const;
    // True while a picture, a character, a part, the window or a colour layer still moves.
    [[nodiscard]] bool IsMoving() const;
    // True while a shake of the command's quake kinds runs.
    [[nodiscard]] bool IsQuaking() const;
    // Everything cleared for the staff roll: parts stopped, pictures and layers gone.
    void ClearForEnding();
    // The message window and the overlay parts shown again or hidden.
    void ShowOverlays(bool shown);

    // Position 0-3 gives character 2, 3, 0, 1, when it is shown.
    [[nodiscard]] CTalkChara* GetCharaAtPosition(int32_t position);
    // The close-up after character `position` leaves from its side's front or back place: the
    // partner of that side (unless already moving) slides to the side's standing place over 3/2
    // of the leaver's move time, eased or linear as the exit asks; no close-up leaves it.
    void SlideCharaToEntry(TalkCloseUp closeUp, int32_t position);
    // After character `position` enters or changes face: its place by the focus rule, and the
    // partner of its side eased to the place that rule gives it over 2/3 of the move time.
    void SwapCharaFocus(int32_t position);
    void OpenMessageWindow(bool withTitle);
    void CloseMessageWindow() { window.Close(); }
    void SetMessageWindow(int32_t type, int32_t side, bool immediate) { window.SetWindow(type, side, immediate); }
    void FadeOutMessageWindow();
    void FadeInMessageWindow();
    void CloseTalkParts();
    void CloseCinemaScope();
    void ShowCinemaScope() { cinemaScope.Show(); }
    // Pictures and characters drawn with the monochrome technique.
    void SetMonochrome(bool on);

    // The picture operations of the commands (slots 0-4, event slots 0-2; others do nothing).
    // The background's condition shows it always (-1), only in the single-player menu's talks and
    // collection runs (0), or never.
    void BgIn(const std::string& name, int32_t kind, int32_t condition, bool singlePlayerMenu);
    void BgOut(int32_t kind);
    void BgClear() { background.Reset(); }
    void EventCgIn(int32_t slot, const std::string& name, int32_t pattern);
    void EventCgOut(int32_t slot, int32_t pattern);
    void EventCgClear(int32_t slot);
    void CharaIn(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t kind);
    void CharaOut(int32_t slot, int32_t chara, int32_t face, int32_t position, int32_t type);
    bool CharaFace(int32_t slot, int32_t face, int32_t delayedFace, int32_t delay);
    void CharaClear(int32_t slot);
    void CharaEmotionMove(int32_t slot, int32_t face, int32_t kind);
    void SetCharaFacing(int32_t slot, int32_t flip);
    // Slot -1: all five; mode 0 full colour, 1 dimmed.
    void SetCharaFocusColour(int32_t slot, int32_t mode);
    // Order 1 to the front (550), 2 to the back (546), making room; highlight dims the others.
    void RaiseChara(int32_t slot, int32_t order, int32_t highlight);
    bool SpeakerCgMoveIn(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                         int32_t alpha1, int32_t frames, int32_t width, int32_t height, int32_t flip);
    bool SpeakerCgMoveOut(int32_t chara, int32_t face, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t alpha0,
                          int32_t alpha1, int32_t frames, int32_t width, int32_t height, int32_t flip);
    void SpeakerCgClear() { speakerCg.Reset(); }
    bool LoadSpeakerFace(int32_t chara, int32_t face);
    void RequestShake(int32_t kind, const std::array<int32_t, 10>& values) { shake.RequestQuake(kind, values[0], values[1]); }
    // The colour layers 0-2: a fade from clear to the colour (out) or back (in), 90 frames or,
    // with speed 1, one.
    void FadeOut(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed);
    void FadeIn(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t speed);
    void ClearFade(int32_t layer);
    // A fade of the layer from alpha `from` to the other end.
    void StartColourFade(int32_t layer, int32_t r, int32_t g, int32_t b, int32_t from, int32_t speed);

    std::array<CTalkChara, kCharaSlots> charas;
    CTalkSpeakerCG speakerCg;
    std::array<CTalkEventCG, kEventSlots> eventCgs;
    CTalkBG background;
    CTalkShake shake;
    CTalkMessageWindow window;
    CTalkMessageKeyWaitMark keyWaitMark;
    CTalkMessageKeyWaitMarkAuto keyWaitMarkAuto;
    CTalkTitle title;
    CTalkCinemaScape cinemaScope;
    CTalkStageBgBoard stageBoard;
    // The animations of the parts and the window, on the talk's animation set.
    CPaniData_AnimeManager animes;
    std::array<TalkScreenFade, kColourLayers> colourLayers;
    bool monochrome = false;
    // The window style: 1 story windows, 2 ending windows.
    int32_t windowMode = CTalkMessageWindow::kStoryMode;
    // The shake offsets of the frame's drawing (the companion's "Render" receives them too).
    int32_t shakeX = 0, shakeY = 0;

private:
    // The overlay parts bound to the animation set, in the order they are stepped.
    [[nodiscard]] std::array<CTalkPAniObjectBase*, 5> Parts();
    // The characters, pictures and background emptied and the shake stopped.
    void ResetPictures();
};
