// The button pages the button-setting screens frame, in their least form until the controller and
// keyboard option pages exist (they get their own base, apart from the options scene's page
// class, so the two never share a name in one program): a page loads and stores the settings,
// steps and draws itself, and leaves (update returns -1) when the player presses cancel, then
// fades out over its fade length.
#pragma once

#include <cstdint>

#include "code/scene_sub/scenedlgbase.h"

struct D3DTEX_ST;

struct OptionPageFade {
    float value = 0.0f;
    float step = 0.0f;
    int32_t counter = 0;
    int32_t length = 0;
    int32_t closing = 0;
};

class CButtonPageBase {
public:
    virtual ~CButtonPageBase() = default;
    virtual void ResetToDefaults() {}
    virtual void StoreToSettings() {}
    virtual void LoadFromSettings() {}
    virtual void Build() {}
    // -1 when the player leaves the page.
    virtual int32_t Update();
    virtual void Draw();
    // Fade to value 1.0, step 0, counter 0, length 4, closing 1, mode 3.
    void StartClosing();

    D3DTEX_ST* window = nullptr;
    D3DTEX_ST* buttonSheet = nullptr;
    D3DTEX_ST* titleStrip = nullptr;
    CSceneDlgCursor cursor;
    int32_t layer = 0;
    int32_t centreX = 0, centreY = 0, width = 0, height = 0;
    OptionPageFade fade;
    int32_t secondFlag = 0;
    int32_t modeWord = 0;
};

// The pad button page: the pads edited in its two columns and their twelve button bytes.
class COptionController : public CButtonPageBase {
public:
    void LoadColumns();
    void StoreColumns();
    int32_t columnPad[2] = {-1, -1};
    int8_t columnButtons[2][12] = {};
};

// The keyboard binding page.
class COptionKeyboard : public CButtonPageBase {
public:
    int32_t columns[4] = {-1, -1, -1, -1};
};
