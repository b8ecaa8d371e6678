/*
 * Moves, fades and animates menu labels and list cursors in five-frame steps. The owner sets a
 * button's state, or calls Show, Hide or GlideTo on a cursor, and then calls Step or Update once a
 * frame until the movement settles. Cursor looks are frame lists built from the base name, and
 * each rebuild clears the animation and starts it again. A cursor's own position, layer and alpha
 * are the master values: Place copies them to the animation, so a direct write to these fields
 * shows after the next Update.
 */
#include "code/scene/mainmenu/menulistwidgets.h"

#include <algorithm>
#include <cstdio>

#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

constexpr float kMenuListTick = 1.0f / 60.0f;

void AddBaseFrames(CPaniData_Anime& anime, const std::string& base, int32_t first, int32_t count, int32_t duration)
{
    for (int32_t i = 0; i < count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "%s_%03d", base.c_str(), first + i);
        anime.AddFrame(name, float(duration) * kMenuListTick);
    }
}

}  // namespace

void MenuListButton::Init(int32_t newX, int32_t newY, int32_t newSourceX, int32_t newSourceY, int32_t newAlpha,
                          int32_t newStep, int32_t newLayer, int32_t newFade)
{
    x = newX;
    y = newY;
    sourceX = newSourceX;
    sourceY = newSourceY;
    alpha = newAlpha;
    step = newStep;
    layer = newLayer;
    fade = newFade;
    state = 2;
    counter = 0;
}

// Restarts the count but keeps x and alpha, so change direction once the button has settled: after
// three steps in at 2 pixels, a full slide out ends 4 pixels left of the start.
void MenuListButton::SetState(int32_t newState)
{
    state = newState;
    counter = 0;
}

int32_t MenuListButton::Step()
{
    if (state == 0) {
        x += step;
        if (fade != 0) alpha = std::min(alpha + kMenuListAlphaStep, 255);
    } else if (state == 1) {
        x -= step;
        if (fade != 0) alpha = std::max(alpha - kMenuListAlphaStep, 0);
    } else {
        return counter;
    }
    if (++counter >= kMenuListSteps) {
        counter = 0;
        state = 2;
    }
    return counter;
}

void MenuListButton::Draw(D3DTEX_ST* strip, int32_t width, int32_t height) const
{
    if (strip == nullptr || alpha <= 0) return;
    DrawTextureRect(nullptr, strip, x, y, width, height, sourceX, sourceY, width, height,
                    (uint32_t(std::min(alpha, 255)) << 24) | 0xFFFFFFu, 0, layer, true);
}

void MenuListCursor::Create()
{
    mode = 3;
    shown = 0;
    slideStep = 2;
    alpha = 255;
    fadeState = 2;
    glideCounter = glideSteps = 0;
    glideStepX = glideStepY = 0;
}

void MenuListCursor::SetAnime(std::unique_ptr<CPaniData_Anime> anime, const char* baseName)
{
    anime_ = std::move(anime);
    if (anime_) anime_->Reset();
    baseName_ = baseName != nullptr ? baseName : "";
    BuildLook(kRest);
}

void MenuListCursor::Place()
{
    if (!anime_) return;
    anime_->SetPosition(x, y);
    anime_->priority = layer;
    // The clamp keeps alpha within its top byte; 51 gives 0x33FFFFFF.
    anime_->colour = (uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0xFFFFFFu;
}

// Frame names are put together here, so a new base name has no effect until the next look is
// built.
void MenuListCursor::BuildLook(Look look)
{
    if (!anime_) return;
    anime_->ClearFrame();
    switch (look) {
    case kRest:
        AddBaseFrames(*anime_, baseName_, 0, 1, 3);
        anime_->AddEnd(true);
        break;
    case kSelect:
        AddBaseFrames(*anime_, baseName_, 0, 4, 3);
        anime_->AddTag("Loop");
        AddBaseFrames(*anime_, baseName_, 100, 4, 20);
        anime_->AddTagJump("Loop");
        break;
    case kDeselect:
        AddBaseFrames(*anime_, baseName_, 200, 4, 3);
        anime_->AddEnd(true);
        break;
    case kSettle:
        AddBaseFrames(*anime_, baseName_, 0, 4, 3);
        AddBaseFrames(*anime_, baseName_, 100, 1, 1);
        anime_->AddEnd(true);
        break;
    }
    anime_->Reset();
    Place();
}

void MenuListCursor::PlayFrames(int32_t first, int32_t count, int32_t duration)
{
    if (!anime_) return;
    anime_->ClearFrame();
    AddBaseFrames(*anime_, baseName_, first, count, duration);
    anime_->AddEnd(true);
    anime_->Reset();
    Place();
}

void MenuListCursor::PlayThenLoop(const char* loopBase)
{
    if (!anime_) return;
    anime_->ClearFrame();
    AddBaseFrames(*anime_, baseName_, 200, 4, 3);
    // The base changes after the closing frames are added, because those still belong to the old
    // name.
    baseName_ = loopBase != nullptr ? loopBase : "";
    anime_->AddTag("Loop");
    AddBaseFrames(*anime_, baseName_, 100, 4, 20);
    anime_->AddTagJump("Loop");
    anime_->Reset();
    Place();
}

// Neither Hide nor Show changes shown: 0 marks a cursor that fades, 1 one that stays visible and
// plays its deselect frames instead.
void MenuListCursor::Hide()
{
    if (shown == 0) {
        fadeState = 1;
        glideCounter = 0;
    } else if (shown == 1) {
        Deselect();
    }
}

void MenuListCursor::Show()
{
    if (shown == 0) {
        fadeState = 0;
        glideCounter = 0;
    }
}

void MenuListCursor::GlideTo(int32_t targetX, int32_t targetY)
{
    glideTargetX = targetX;
    glideTargetY = targetY;
    glideCounter = 0;
    glideSteps = kMenuListSteps;
    // The division drops the remainder, so 42 pixels give 8 per step; four steps cover 32 and the
    // fifth, in Update, sets the target itself.
    glideStepX = (targetX - x) / kMenuListSteps;
    glideStepY = (targetY - y) / kMenuListSteps;
}

void MenuListCursor::Update()
{
    if (mode == 1 && fadeState != 2) {
        if (fadeState == 0) {
            x += slideStep;
            alpha = std::min(alpha + kMenuListAlphaStep, 255);
        } else {
            alpha = std::max(alpha - kMenuListAlphaStep, 0);
        }
        if (++glideCounter >= kMenuListSteps) {
            // A fade-out does not slide; the cursor jumps home once it is invisible, ready for the
            // next Show.
            if (fadeState == 1) x = homeX;
            fadeState = 2;
            glideCounter = 0;
        }
    } else if (mode == 2 && glideSteps > 0) {
        if (++glideCounter >= glideSteps) {
            x = glideTargetX;
            y = glideTargetY;
            glideSteps = 0;
            glideCounter = 0;
        } else {
            x += glideStepX;
            y += glideStepY;
        }
    }
    Place();
}

void MenuListCursor::SetAlpha(int32_t newAlpha)
{
    alpha = newAlpha;
    Place();
}

void MenuListCursor::SetPosition(int32_t newX, int32_t newY)
{
    // The glide target moves too, so a glide still running ends at the new place and not at its
    // old target.
    x = glideTargetX = newX;
    y = glideTargetY = newY;
    Place();
}

void MenuListCursor::SetHome(int32_t newX, int32_t newY)
{
    homeX = newX;
    homeY = newY;
}

void MenuListCursor::SetLayer(int32_t newLayer)
{
    layer = newLayer;
    Place();
}

void MenuListCursor::Render()
{
    if (anime_ && alpha > 0) anime_->Render();
}
