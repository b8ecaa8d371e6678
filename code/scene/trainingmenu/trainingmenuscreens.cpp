/*
 * Wraps the sound page, the pad and keyboard pages and the mission course load in one interface,
 * so the training menu can run them alike. OpenTrainingMenuScreen picks the wrapper by row and
 * gives ownership to the caller, who then calls Update until it returns true and Draw in between.
 * The settings wrappers own their page, while the mission load works on the shared tutorial load
 * screen and has to end it exactly once.
 */
#include "code/scene/trainingmenu/trainingmenuscreens.h"

#include "code/btlfunc/info/btlpcinfo.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/optioncs/optionvaluepages.h"
#include "code/scene/optioncs/padsetcs.h"
#include "code/scene/battle/pausemenu.h"
#include "code/scene/tutorial/tutoloadscreen.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/scene/tutorial/tutomenu.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"

namespace {

// Row ids of the menu definition that open a screen; they must match the rows the menu passes in.
constexpr int32_t kSoundRow = 5, kPadRow = 6, kKeyboardRow = 7, kMissionRow = 9;

class CTrainingSoundScreen final : public CTrainingMenuSubScreen {
public:
    explicit CTrainingSoundScreen(int32_t layer) : page_(OpenBattleSoundPage(layer)) {}
    bool Update() override { return UpdateBattleSoundPage(*page_); }
    void Draw() override { page_->Draw(); }

private:
    std::unique_ptr<COptionSound> page_;
};

// The pad and keyboard screens: open at once, finished when the screen says so.
template <class Screen>
class CTrainingButtonScreen final : public CTrainingMenuSubScreen {
public:
    // Open runs right here, so the layer and the columns must be set on the screen before it is
    // handed over.
    explicit CTrainingButtonScreen(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) { screen_->Open(); }
    bool Update() override
    {
        screen_->Update();
        return screen_->finished != 0;
    }
    void Draw() override { screen_->Draw(); }

private:
    std::unique_ptr<Screen> screen_;
};

// The player's mission course, loaded without its lesson menu; finished once it is loaded.
class CTrainingMissionLoad final : public CTrainingMenuSubScreen {
public:
    CTrainingMissionLoad(int32_t layer, int32_t side)
    {
        // Loading starts with construction, on the one load screen GetTutorialLoadScreen returns,
        // for the character of the given side.
        GetTutorialLoadScreen().Begin(GetPcInfo(side).chara, kCourseMission, layer, 0, true);
    }
    ~CTrainingMissionLoad() override
    {
        // Covers a load dropped before it finished; after a finished one Update has already called
        // End.
        if (!ended_) GetTutorialLoadScreen().End(false);
    }
    bool Update() override
    {
        CTutorialLoadScreen& screen = GetTutorialLoadScreen();
        // 0 means the load is still running. Any other result ends it, without a look at which one
        // it is.
        if (screen.UpdateAndTakeResult() == 0) return false;
        screen.End(false);
        ended_ = true;
        return true;
    }
    void Draw() override
    {
        // Once ended, the shared load screen is no longer this object's to draw.
        if (!ended_) GetTutorialLoadScreen().Draw();
    }

private:
    bool ended_ = false;
};

} // namespace

std::unique_ptr<CTrainingMenuSubScreen> OpenTrainingMenuScreen(int32_t row, int32_t layer, int32_t side)
{
    switch (row) {
    case kMissionRow: return std::make_unique<CTrainingMissionLoad>(layer, side);
    case kSoundRow: return std::make_unique<CTrainingSoundScreen>(layer);
    case kPadRow: {
        // Both players' pads get a column.
        auto screen = std::make_unique<CPadSetCS>();
        screen->layer = layer;
        for (int32_t player = 0; player < 2; ++player) {
            const int32_t pad = GetPlayerPad(player);
            // A negative pad number means the player has none, and that column is left as the
            // screen created it.
            if (pad >= 0) screen->SetColumnPad(player, pad);
        }
        return std::make_unique<CTrainingButtonScreen<CPadSetCS>>(std::move(screen));
    }
    case kKeyboardRow: {
        auto screen = std::make_unique<CKeyboardSetCS>();
        screen->layer = layer;
        screen->SetPlayerColumns();
        return std::make_unique<CTrainingButtonScreen<CKeyboardSetCS>>(std::move(screen));
    }
    default: return nullptr;
    }
}
