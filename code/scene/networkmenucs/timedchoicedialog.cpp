/*
 * Runs a dialog with two choices that takes the second one by itself when the time is up. Open
 * starts it, and one Update per frame takes it through opening, choosing, a short hold if the time
 * ran out, closing and done. The fade window's own state decides when opening and closing are
 * over. The choice is kept in result while the window closes and reaches answer at the end, so
 * answer should be read once Update returns false. Draw reads the same state and shows the texts
 * while choosing or holding.
 */
#include "code/scene/networkmenucs/timedchoicedialog.h"

#include <string>

#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

constexpr int32_t kTitleY = 280;
constexpr int32_t kChoiceY = 379;
constexpr int32_t kChoicePitch = 32;
constexpr int32_t kCountdownLabelX = 740;
// The number ends here and grows to the left, so its last digit stays in place as it gets shorter.
constexpr int32_t kCountdownNumberRight = 840;
constexpr int32_t kCountdownY = 339;
constexpr uint32_t kTimedChoiceWhite = 0xFFFFFFFFu;
constexpr uint32_t kTimedChoiceGrey = 0xFF969696u;

void PlayTimedChoiceSe(int32_t element) { CSoundEffect_Manager::Play("normal_se", element); }

void DrawTimedChoiceCentred(const std::string& text, int32_t y, uint32_t colour, int32_t layer)
{
    DrawFontTextCentred(640, y, text.c_str(), GetKeyGuideButtonSheet(), colour, layer, 0, 100, 100, -1);
}

// Without a font the height is 0, and the cursor then sits on the top edge of its line.
int32_t TimedChoiceLineHeight()
{
    const CBMFont* font = GetKeyGuideFont(-1);
    return font != nullptr ? font->GetScaledLineHeight() : 0;
}

}  // namespace

CTimedChoiceDialog::CTimedChoiceDialog()
{
    Reset();
}

void CTimedChoiceDialog::Reset()
{
    state = kIdle;
    answer = result = 0;
    // A fresh window loses its size, place and layer, so these have to be set again afterwards.
    window = CNetworkFadeWindow{};
    window.targetSize = 100;
    window.placeX = 1182;
    window.placeY = 49;
    window.y = 310;
    window.layer = 500;
    ReleaseCursorAnime();
    cursor = countdown = wait = 0;
}

void CTimedChoiceDialog::Open()
{
    ReleaseCursorAnime();
    cursor = countdown = wait = 0;
    // Replaces the 500 from Reset. The cursor is drawn one layer above this and the texts two.
    window.layer = 930;
    result = answer = 1;
    cursorAnime.SetStyle(0);
    cursorAnime.visible = 1;
    cursorLoaded = 1;
    window.Open();
    state = kOpening;
}

void CTimedChoiceDialog::ReleaseCursorAnime()
{
    cursorAnime.animations.animes.clear();
    cursorAnime.animations.names.clear();
    cursorLoaded = 0;
}

bool CTimedChoiceDialog::Update()
{
    // The cursor keeps animating in whatever state the dialog is, until its animations are
    // released.
    if (cursorLoaded) cursorAnime.Update();
    switch (state) {
    case kOpening:
        window.Update();
        if (window.state == CNetworkFadeWindow::kOpen) {
            // Set once the window is fully open, so the opening takes nothing from the player's
            // time.
            countdown = kChoosingFrames;
            state = kChoosing;
        }
        break;
    case kChoosing:
        window.Update();
        StepChoosing();
        break;
    case kTimedOut:
        // Holds the dialog still, so the player can see which choice was taken for him.
        if (--wait <= 0) {
            window.Close();
            state = kClosing;
        }
        break;
    case kClosing:
        window.Update();
        if (window.state == CNetworkFadeWindow::kClosed) {
            answer = result;
            state = kDone;
        }
        break;
    default: break;
    }
    return state != kIdle && state != kDone;
}

void CTimedChoiceDialog::StepChoosing()
{
    // Comes before the input, so a button pressed on the last frame no longer counts.
    if (--countdown <= 0) {
        // Moves the cursor to the choice that is being taken, since it is still drawn during the
        // hold.
        cursor = 1;
        result = kSecondChoice;
        wait = kTimedOutWaitFrames;
        PlayTimedChoiceSe(kSeDecide);
        state = kTimedOut;
        return;
    }
    CSceneDlgInput input;
    // Has to be set before the read, which uses it to pick the pads.
    input.playerMask = padMask;
    ReadSceneDlgInput(input);
    // A direction is tested first: if confirm comes in the same frame, the cursor moves and
    // nothing is chosen.
    if (input.direction == 8 || input.direction == 2) {
        cursor = (cursor + 1) % 2;  // two choices: up and down both wrap to the other one
        PlayTimedChoiceSe(kSeCursor);
    } else if (input.confirm) {
        StartClosing(cursor == 0 ? kFirstChoice : kSecondChoice, kSeDecide);
    } else if (input.cancel) {
        // Cancel means the second choice, wherever the cursor stands.
        StartClosing(kSecondChoice, kSeCancel);
    }
}

void CTimedChoiceDialog::StartClosing(int32_t chosen, int32_t sound)
{
    result = chosen;
    window.Close();
    PlayTimedChoiceSe(sound);
    state = kClosing;
}

// Below 300 frames, green and blue fall from 248 to 0 and jump back every 32 frames, so the number
// pulses to red. At 299 the remainder is 11 and the level 88, which gives 0xFFFF5858.
uint32_t CTimedChoiceDialog::CountdownColour() const
{
    if (countdown >= 300) return kTimedChoiceWhite;
    const uint32_t level = uint32_t(countdown % 32) * 8u;
    return 0xFFFF0000u | level << 8 | level;
}

void CTimedChoiceDialog::Draw() const
{
    if (state == kIdle || state == kDone) return;
    const OnlineMenuTextTable& texts = GetOnlineMenuTexts();
    window.Draw(nullptr, texts.timedChoiceGuide.c_str(), 3, 400, 192);
    if (state != kChoosing && state != kTimedOut) return;
    const int32_t layer = window.layer + 2;
    DrawTimedChoiceCentred(texts.timedChoiceTitle, kTitleY, kTimedChoiceWhite, layer);
    const uint32_t choiceColour = state == kChoosing ? kTimedChoiceWhite : kTimedChoiceGrey;
    DrawTimedChoiceCentred(texts.timedChoiceFirst, kChoiceY, choiceColour, layer);
    DrawTimedChoiceCentred(texts.timedChoiceSecond, kChoiceY + kChoicePitch, choiceColour, layer);
    // Draw is const, but the cursor has to be given its place and layer before it can render.
    CSceneDlgCursor& anime = const_cast<CSceneDlgCursor&>(cursorAnime);
    anime.x = 640;
    // Middle of the chosen line: for the second choice and a line height of 24 this is 379 + 32 +
    // 12 = 423.
    anime.y = kChoiceY + kChoicePitch * cursor + TimedChoiceLineHeight() / 2;
    anime.layer = window.layer + 1;
    anime.Render();
    // During the hold the time is already up, so the countdown is left out.
    if (state != kChoosing) return;
    DrawFontText(kCountdownLabelX, kCountdownY, texts.timedChoiceCountdownLabel.c_str(), GetKeyGuideButtonSheet(),
                 kTimedChoiceWhite, layer, 0, 100, 100, -1);
    const std::string number = std::to_string(SecondsShown());
    DrawFontTextRight(kCountdownNumberRight, kCountdownY, number.c_str(), GetKeyGuideButtonSheet(), CountdownColour(),
                      layer, 0, 100, 100, -1);
}
