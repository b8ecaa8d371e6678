// The sound test inside the gallery: the voices of one character or the BGM list from
// "SoundList.csv" (play, pause, resume, loop, stop; locked rows bought with points, one at a time
// or all at once), or the winner demos of one character from "WinnerDemoList.csv" with whether
// each quote has been seen. The gallery
// embeds one player, opens it for a sound item and returns to its grid once it reports closed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/scene/gallery/soundanims.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/selecttable.h"

struct CSceneMessageDlg;
class CSoundEffect_Element;
class CSceneResourceThread;
class CCsvTable;

constexpr int32_t kSoundTestRowCap = 128;
constexpr int32_t kGalleryBgm = 40;

struct GallerySoundRow {
    int32_t key = 0;
    int32_t number = 0;
    int32_t flagIndex = 0;
    std::string nameKey;
    std::string title;
    std::string file;  // voice file under "./se/", or the BGM number
    int32_t hiddenTitle = 0;
    int32_t unlockKind = 0;
    int32_t unlockParameter = 0;
    int32_t registered = 0;
    std::string description;
};

struct GalleryDemoRow {
    int32_t chara = 0;
    int32_t number = 0;
    int32_t flagIndex = 0;
    std::string nameKey;
    std::string title;
    int32_t demoKind = 0;
    int32_t demoNumber = 0;
    int32_t stage = -1;
    int32_t registered = 0;
    std::string description;
};

class CGallerySoundPlayer {
public:
    CGallerySoundPlayer();
    virtual ~CGallerySoundPlayer();
    CGallerySoundPlayer(const CGallerySoundPlayer&) = delete;
    CGallerySoundPlayer& operator=(const CGallerySoundPlayer&) = delete;

    void Reset();
    // Starts the list loader for the key (a character, or -1 for the BGM list).
    void Open(int32_t key, int32_t value);
    void Update();
    void Draw();
    void ReleaseResources();
    // Unlocks the rows of both lists that are open from the start or follow an unlocked name.
    void RefreshUnlocks();

    // Whether a row of the open list is unlocked (voice and BGM mode) or its quote seen (demo mode).
    [[nodiscard]] bool RowUnlocked(int32_t row) const;
    [[nodiscard]] bool Loading() const;
    [[nodiscard]] bool BgmLoading() const;
    [[nodiscard]] bool DialogOpen() const { return questionOpen != 0; }
    [[nodiscard]] CSceneMessageDlg* Window() { return window.get(); }
    [[nodiscard]] CSoundEffect_Element* Voice(int32_t row);

    uint8_t mode = 0;  // 1 voices and BGM, 0 winner demos
    int32_t loaded = 0;
    int32_t cursor = 0;
    int32_t key = 0;
    int32_t value = 0;
    int32_t playingRow = -1;
    uint8_t loop = 0, paused = 0, closed = 0, closing = 0;
    int32_t flagIndex = -1;
    std::string title;
    int32_t rowCount = 0;
    std::array<std::string, 16> texts;
    std::vector<GallerySoundRow> soundRows;  // the open list's rows
    std::vector<GalleryDemoRow> demoRows;
    CSelectTable select;
    CPosTween scrollTween, cursorTween;
    int32_t scrollX = 0, scrollY = 0, cursorX = 641, cursorY = 60;
    uint8_t questionOpen = 0, messageOnly = 0, buyAll = 0;
    uint32_t buyAllTotal = 0;
    std::unique_ptr<CSceneMessageDlg> window;
    int32_t playingIconFrame = 0, playingIconAlpha = 0, loopIconFrame = 0;
    float bgmFactor = 1.0f;
    int32_t frameCounter = 0;
    // Built on the game thread once the list has loaded; kept while a winner demo runs.
    SoundTestAnimations anims;
    // A winner demo was chosen: once the fade-out ends the after-battle scene shows it.
    uint8_t demoRequested = 0;

    // The list loader's work (runs on its thread).
    void LoadList();
    // Opens and starts BGM n unless it is the gallery's voice-mode no-op (runs on its thread).
    void RunBgm();
    int32_t bgmNumber = 0;

private:
    void ReadInput();
    void UpdateDialog();
    void StartBgmLoader(int32_t number);
    void StopPlayingVoice();
    void Buy(uint32_t price);
    void MarkRowSeen(int32_t row);
    void Scroll(int32_t row);
    void RequestDemo();
    [[nodiscard]] uint32_t LockedPriceTotal() const;

    std::unique_ptr<CCsvTable> soundTable_;
    std::unique_ptr<CCsvTable> demoTable_;
    std::array<std::unique_ptr<CSoundEffect_Element>, kSoundTestRowCap> voices_;
    std::unique_ptr<CSceneResourceThread> listLoader_;
    std::unique_ptr<CSceneResourceThread> bgmLoader_;
};

// The BGM level at the factor (0.5 while a voice plays, else 1.0), applied to the playing music.
void SetBgmVolumeFactor(float factor);
