// The talk screen's overlay parts, each one playing animation of the talk's animation set that it
// does not own: the key-wait marks, the chapter title, the cinema-scope bars and the board that
// covers the battle stage. Each rebuilds its animation's frame list when shown or hidden, fades
// its alpha and switches its visibility.
#pragma once

#include <cstdint>

#include "code/talk/talktween.h"

class CPaniData_Anime;

class CTalkPAniObjectBase {
public:
    CTalkPAniObjectBase() = default;
    virtual ~CTalkPAniObjectBase() = default;
    CTalkPAniObjectBase(const CTalkPAniObjectBase&) = delete;
    CTalkPAniObjectBase& operator=(const CTalkPAniObjectBase&) = delete;

    virtual void Reset();
    virtual void Detach() { anime_ = nullptr; }
    // Fade reset and the frame list cleared.
    virtual void Stop();
    // Unless skipped, a fade of 8 a frame from the current alpha.
    virtual void FadeIn(bool skip);
    virtual void FadeOut(bool skip);
    // One fade step; the alpha becomes the animation colour's top byte.
    virtual void UpdateFade();
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetHidden(bool hidden);
    // Bound, with frames, not fading and not at its end.
    [[nodiscard]] virtual bool IsPlaying() const;

    void Attach(CPaniData_Anime* anime, int32_t priority);
    void SetPosition(int32_t x, int32_t y);
    void AddFrames(const char* name, int32_t first, int32_t count, int32_t step, float seconds);
    [[nodiscard]] CPaniData_Anime* Anime() const { return anime_; }
    [[nodiscard]] const CTalkAlphaFade& Fade() const { return fade_; }

protected:
    // Clears the frame list (rewinding the animation).
    void ClearFrames();
    // The visible end tag and the priority.
    void FinishFrames();
    void WriteAlpha();
    [[nodiscard]] bool HasFrames() const;

    CPaniData_Anime* anime_ = nullptr;
    int32_t priority_ = 0;
    CTalkAlphaFade fade_;
};

// A part with a show and a hide animation.
class CTalkPAniObjectSimple : public CTalkPAniObjectBase {
public:
    void Show() override;
    void Hide() override;

protected:
    virtual void BuildShowFrames() = 0;
    virtual void BuildHideFrames() = 0;
};

// The mark that blinks at the end of a page waiting for a key.
class CTalkMessageKeyWaitMark : public CTalkPAniObjectSimple {
public:
    // Visible only when neither hidden nor suppressed.
    void SetHidden(bool hidden) override;
    void SetSuppressed(bool suppressed);

protected:
    void BuildShowFrames() override;
    void BuildHideFrames() override;

private:
    bool suppressed_ = false;
    bool hidden_ = false;
};

// The same mark for auto mode.
class CTalkMessageKeyWaitMarkAuto : public CTalkPAniObjectSimple {
protected:
    void BuildShowFrames() override;
    void BuildHideFrames() override {}
};

// The chapter title, built up and taken down in seven frames.
class CTalkTitle : public CTalkPAniObjectSimple {
protected:
    void BuildShowFrames() override;
    void BuildHideFrames() override;
};

// The board over the battle stage: shown by itself while a loaded stage is in use behind a talk.
class CTalkStageBgBoard : public CTalkPAniObjectSimple {
public:
    // Whether the battle stage is in use behind the talk; the front end installs it.
    using StageInUse = bool (*)();
    static void SetStageInUseSource(StageInUse source);

    void Reset() override { shown_ = false; }
    void UpdateFade() override;

protected:
    void BuildShowFrames() override;
    void BuildHideFrames() override { shown_ = false; }

private:
    bool shown_ = false;
};

// The cinema-scope bars. In ending windows (mode 2) nothing starts frames or fades.
class CTalkCinemaScape : public CTalkPAniObjectBase {
public:
    enum State : int32_t {
        Idle = 0,
        Opening = 1,
        Holding = 2,
        Closing = 3,
        ClosingAtEnd = 4,
        FadingIn = 5,
        FadingOut = 6,
        Settled = 7,
    };

    void Reset() override;
    void Stop() override;
    void FadeIn(bool skip) override;
    void FadeOut(bool skip) override;
    void UpdateFade() override;
    void Show() override;
    void Hide() override;
    [[nodiscard]] bool IsPlaying() const override;

    void Attach(CPaniData_Anime* anime, int32_t windowMode);
    // The closing frames at the end of a talk; the fade stays.
    void Close();
    // The held frame; the fade stays.
    void Hold();
    [[nodiscard]] State GetState() const { return state_; }

private:
    // Frames `first` on of "mes_cinesco" (one for the held frame, else six), end tag, priority.
    void BuildFrames(int32_t first, int32_t count);

    State state_ = Idle;
    int32_t mode_ = 0;
};
