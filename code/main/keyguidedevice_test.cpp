// The key guide names the device the player drives the game with: key caps after keyboard input,
// pad buttons after pad input, unless the key-guide mode of the system settings picks one.
#include <gtest/gtest.h>

#include "code/main/gamethread.h"
#include "code/main/gameframe.h"
#include "code/padinput/keyboardbuttons.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/framework/padlayer_testfixture.h"

namespace {

// Keeps the queued quads so that a test can compare their texture and source position with the
// expected icon.
class RecordingSink : public IBMGlyphSink {
public:
    void DrawGlyphQuad(const BMGlyphQuad& quad) override { quads.push_back(quad); }
    std::vector<BMGlyphQuad> quads;
};

class KeyGuideDevice : public PadLayerTest {
protected:
    KeyGuideDevice()
    {
        // Frame control, sheets, device kind and icon style outlive a single test, so the
        // destructor resets them as well; otherwise pacing mode 2 from Frames would carry over
        // into the next test.
        ResetFrameControl();
        SetSystemSheet(kSheetButtonType1, ButtonSheet());
        SetSystemSheet(kSheetKeyCap, KeyCapSheet());
        fake->controllers[0] = host::ControllerState{};
        Start();
    }
    ~KeyGuideDevice() override
    {
        SetSystemSheet(kSheetButtonType1, nullptr);
        SetSystemSheet(kSheetKeyCap, nullptr);
        SetInputDeviceKind(0);
        ResetKeyGuideIconStyle();
        ResetFrameControl();
    }

    // Made-up addresses that serve as identities: the checks compare them and do not read through
    // them. They must differ, since the texture tells a pad button from a key cap.
    static D3DTEX_ST* ButtonSheet() { return reinterpret_cast<D3DTEX_ST*>(0x100); }
    static D3DTEX_ST* KeyCapSheet() { return reinterpret_cast<D3DTEX_ST*>(0x200); }

    // Game frames with the keyboard snapshot the window takes before each; a device used in one
    // frame reaches the key guide at the start of the next.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            plx::TakeKeyboardSnapshot();
            GetFrameControl().pacingMode = 2;
            GameFrame();
        }
    }

    // What a guide's "%OK%" queues.
    std::vector<BMGlyphQuad> DrawOk()
    {
        RecordingSink sink;
        // Declared after the sink and so destroyed before it; the redirection never outlasts the
        // object it points to.
        ScopedScreenPartSink scoped(sink);
        CBMFont font;
        DrawKeyGuideText(0, 0, "%OK%", GetKeyGuideButtonSheet(), 0xFFFFFFFF, 5, &font, nullptr, 0, -1, -1, -1);
        return sink.quads;
    }

    static bool IsPadButton(const std::vector<BMGlyphQuad>& quads)
    {
        const ButtonIconRect r = GetButtonIconRect(ParseKeyGuideTag(0, "%OK%", nullptr));
        return quads.size() == 1 && quads[0].texture == ButtonSheet() && quads[0].srcX == r.srcX &&
               quads[0].srcY == r.srcY;
    }
    // The cap of the key player 1 assigned to the button "%OK%" names.
    static bool IsOkKeyCap(const std::vector<BMGlyphQuad>& quads)
    {
        // A negative entry means there is no key to show, and it is rejected before it can be used
        // to look up an icon position.
        const int entry = GetKeyGuideIcons(ParseKeyGuideTag(0, "%OK%", nullptr), 0).icons[0];
        return entry >= 0 && quads.size() == 1 && quads[0].texture == KeyCapSheet() &&
               quads[0].srcX == GetKeyIconX(entry) && quads[0].srcY == GetKeyIconY(entry);
    }
};

TEST_F(KeyGuideDevice, TagsDrawTheKeyCapWhileTheKeyboardDrivesAndThePadButtonWhileAPadDoes)
{
    Key(host::kVkDown, true);
    // The first frame takes in the key and the second starts with the keyboard known as the
    // device. The check comes after a further frame with the key released, so the choice has to
    // last without input.
    Frames(2);
    Key(host::kVkDown, false);
    Frames(1);
    EXPECT_TRUE(IsOkKeyCap(DrawOk())) << "keyboard input: the guide names the key";

    fake->controllers[0] = host::ControllerState{.buttons = host::kPadDown};
    Frames(2);
    fake->controllers[0] = host::ControllerState{};
    Frames(1);
    EXPECT_TRUE(IsPadButton(DrawOk())) << "pad input: the guide names the pad button";

    Key(host::kVkReturn, true);
    Frames(2);
    EXPECT_TRUE(IsOkKeyCap(DrawOk())) << "back to the keyboard";
    Key(host::kVkReturn, false);
}

TEST_F(KeyGuideDevice, TheKeyGuideModeOfTheSettingsPicksTheDeviceWhateverIsUsed)
{
    auto bytes = GetSystemSettingData().MutableBytes();
    const struct {
        uint8_t mode;
        bool keyboardUsed;
        // Modes 1 and 2 are each paired with the opposite device: {1, true, false} uses the
        // keyboard and still expects the pad button. Mode 0 is tried with both devices and follows
        // the one used.
        bool keyCaps;
    } cases[] = {{1, true, false}, {2, false, true}, {0, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        bytes[127] = c.mode;
        if (c.keyboardUsed) Key(host::kVkDown, true);
        else fake->controllers[0] = host::ControllerState{.buttons = host::kPadDown};
        Frames(2);
        // Both devices are released whichever one was used, so the next case starts with nothing
        // pressed.
        Key(host::kVkDown, false);
        fake->controllers[0] = host::ControllerState{};
        Frames(1);
        const std::vector<BMGlyphQuad> quads = DrawOk();
        // Both checks are needed: a guide that draws nothing fails the one that expects true.
        EXPECT_EQ(IsOkKeyCap(quads), c.keyCaps) << "mode " << int(c.mode) << " keyboard " << c.keyboardUsed;
        EXPECT_EQ(IsPadButton(quads), !c.keyCaps) << "mode " << int(c.mode) << " keyboard " << c.keyboardUsed;
    }
    bytes[127] = 0;
}

}  // namespace
