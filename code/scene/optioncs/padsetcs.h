// Two small screens that let a player change the button bindings in the middle of another screen:
// CPadSetCS frames the pad button page, CKeyboardSetCS the keyboard page. The screen loads a
// cursor animation on a worker thread, places the page as a centred window, runs it until the
// player leaves, plays the page's closing fade and reports that it is finished; the pad screen
// then rebuilds every pad's live configuration from the edited settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "code/scene/optioncs/optioncontroller.h"
#include "code/scene/optioncs/optionkeyboard.h"
#include "librariesandsdks/dxtools/system/threadobject.h"

struct D3DTEX_ST;
class CPaniData;
class CPaniData_AnimeManager;

// The layout and steps both screens share.
class CButtonSetScreen {
public:
    enum State : int32_t { kIdle = 0, kLoading = 2, kRunning = 3, kClosing = 4, kFinished = 5 };
    virtual ~CButtonSetScreen();
    int32_t Open();
    int32_t Update();
    int32_t Draw();
    void Release();
    virtual void SetupPage() = 0;

    int32_t state = kIdle;
    int32_t frames = 0;
    std::atomic<int32_t> loaded{0};
    int32_t finished = 0;
    int32_t layer = 800;
    D3DTEX_ST* textures[3] = {};
    std::unique_ptr<CPaniData> animationData;
    std::unique_ptr<CPaniData_AnimeManager> animations;
    CThreadObject thread;

protected:
    explicit CButtonSetScreen(std::unique_ptr<COptionCSComponent> page);
    // Called once the page's closing fade has run out, before finished is set.
    virtual void OnFinish() {}
    // Gives the page its sheets, layer and window and opens it over 4 frames.
    void SetupCommon(D3DTEX_ST* window, D3DTEX_ST* buttonSheet, int32_t height);
    std::unique_ptr<COptionCSComponent> page_;

private:
    void SetState(int32_t s);
    static uint32_t LoaderThread(void* self);
};

class CPadSetCS : public CButtonSetScreen {
public:
    CPadSetCS();
    int32_t SetColumnPad(int32_t column, int32_t pad);
    void StorePage();
    void SetupPage() override;
    COptionController& Page() { return static_cast<COptionController&>(*page_); }

private:
    void OnFinish() override;
};

class CKeyboardSetCS : public CButtonSetScreen {
public:
    CKeyboardSetCS();
    void SetPlayerColumns();
    void SetupPage() override;
    COptionKeyboard& Page() { return static_cast<COptionKeyboard&>(*page_); }
};
