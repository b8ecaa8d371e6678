// Plays one lesson talk over a running battle: message pages the player pages through (next,
// back, skip), a narrator box, voices loaded on a thread, waits, the battle gauges' switch and a
// highlight box. The lesson manager feeds it the pad each frame and draws it with the overlay.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CTutorialTalk;
class CTutorialTalk_Item;
class CSoundEffect_Element;

// Loads a requested voice on a worker thread and plays it once loaded. The sound is touched on
// the game thread only after the loader has ended; stopping joins the loader first.
class CTutorialVoicePlayer {
public:
    CTutorialVoicePlayer();
    ~CTutorialVoicePlayer();
    CTutorialVoicePlayer(const CTutorialVoicePlayer&) = delete;
    CTutorialVoicePlayer& operator=(const CTutorialVoicePlayer&) = delete;

    void Request(const std::string& path) { requested_ = path; }
    void Update();
    void Stop();
    [[nodiscard]] bool IsLoading() const { return thread_.joinable() && !done_.load(); }
    [[nodiscard]] const std::string& LoadingPath() const { return loading_; }
    [[nodiscard]] const CSoundEffect_Element* Sound() const { return sound_.get(); }

private:
    void Join();

    std::string requested_, loading_;
    std::unique_ptr<CSoundEffect_Element> sound_;
    std::thread thread_;
    std::atomic<bool> done_{false};
};

// Window states of the message window and the narrator box.
enum TalkWindowState : int32_t { kTalkWinStart, kTalkWinFadeIn, kTalkWinShown, kTalkWinWaiting, kTalkWinFadeOut, kTalkWinClosed };

struct TalkWindow {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t shown = -1;  // the index of the command shown, -1 none
    int32_t alpha = 0, state = 0, timer = 0;

    void StartFadeOut()
    {
        if (state != kTalkWinFadeOut && state != kTalkWinClosed) {
            state = kTalkWinFadeOut;
            timer = 0;
        }
    }
    void StepFade();
};

class CTutorialTalkReader {
public:
    // Input buttons the manager hands over.
    static constexpr uint32_t kNext = 1, kBack = 2, kSkip = 4;

    CTutorialTalkReader();
    virtual ~CTutorialTalkReader() = default;

    void SetTalk(const CTutorialTalk* talk);
    void Reset();
    // Marks the talk done without playing it: no pages, both windows closed, not playing.
    void PassBy();
    int Update();
    int Draw() const;
    bool CanStepBack(bool apply);
    [[nodiscard]] const CTutorialTalk* Talk() const { return talk_; }
    [[nodiscard]] bool IsPlaying() const { return talk_ != nullptr && active != 0 && finished == 0; }

    int32_t active = 0, finished = 0;
    int32_t baseLayer = 450;
    int32_t command = 0, entered = 1, commandFrames = 0;
    int32_t page = 0, pageCount = 0;
    int32_t backSteps = 0, backFlag = 0;
    int32_t inputDirection = 0;
    uint32_t inputButtons = 0;
    TalkWindow message, narrator;
    int32_t boxFrames = 0, boxShown = 0, boxStyle = 0, boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    std::unique_ptr<CTutorialVoicePlayer> voice;
    // The local player's side (mirrors highlight boxes of styles 0 and 1 on side 1).
    int32_t playerSide = 0;

private:
    [[nodiscard]] const CTutorialTalk_Item* Item(int32_t index) const;
    void Advance();

    const CTutorialTalk* talk_ = nullptr;
};
