/*
 * Runs the training menu frame by frame. A request word of 1 makes TrainingMenuDriver build a menu
 * from the installed sources; later calls feed it input until it has a result, which goes to
 * ActOnTrainingMenuResult after the menu is deleted. The menu, its sources and the battle view are
 * file-level state, so SetTrainingMenuSources has to come before the opening for its texts and
 * facts to be used. Drawing is a separate call that does nothing while the slot is empty.
 */
#include "code/scene/trainingmenu/trainingmenudriver.h"

#include <optional>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/world/btlservices.h"
#include "code/btlfunc/world/btltables.h"
#include "code/btlfunc/training/btltrainingdummy.h"
#include "code/replay/dummyrecorder.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

std::unique_ptr<CBtlTrainingMenu> g_menu;
TRAINING_MENU_SOURCES g_sources;
TRAINING_MENU_BATTLE g_battle;

std::string ReadText(const char* path)
{
    const std::optional<WholeFile> f = ReadWholeFile(path);
    // A file that can't be read gives an empty text, which the driver hands to StartLoad as null.
    if (!f || !f->data) return {};
    return std::string(reinterpret_cast<const char*>(f->data.get()), f->size);
}

std::string DefaultDefinition()
{
    char* text = LoadTrainingMenuIni();
    // The text is copied before the loader's buffer is released, and null becomes an empty string
    // because std::string can't be built from null.
    std::string out = text ? text : "";
    FreeMenuIniBuffer(text);
    return out;
}

} // namespace

void SetTrainingMenuSources(TRAINING_MENU_SOURCES sources) { g_sources = std::move(sources); }
TRAINING_MENU_BATTLE& TrainingMenuBattle() { return g_battle; }
CBtlTrainingMenu* TrainingMenuSlot() { return g_menu.get(); }
bool TrainingMenuUndecided() { return g_menu && g_menu->state != CBtlTrainingMenu::kIdle; }

namespace {
// The training mode asks through the battle's hook; it is installed with the menu slot it reads.
const bool g_undecidedHookInstalled = [] {
    // Runs while this file's globals are initialised; the bool exists to give the assignment an
    // initialiser to run in.
    GetBattleSceneHooks().trainingMenuUndecided = TrainingMenuUndecided;
    return true;
}();
}  // namespace

// Deletes the menu without acting on a result, so the request word and PauseRequest stay as they
// are.
void CloseTrainingMenu() { g_menu.reset(); }

void DrawTrainingMenu()
{
    if (g_menu) g_menu->Draw();
}

TRAINING_MENU_INPUT ReadTrainingMenuPad(int32_t player)
{
    TRAINING_MENU_INPUT in;
    CPadState pad;
    pad.ReadPlayer(player, 0);
    if (pad.IsEmpty()) return in;
    const uint8_t entered = DirectionByte(pad.Direction(), 1);
    // The marker for no new direction becomes 0, the same value an empty pad leaves.
    in.direction = entered == kNoDirectionEdge ? 0 : entered;
    in.heldDirection = DirectionByte(pad.Direction(), 0);
    const auto pressed = [&](int button) { return (pad.Button(button) & kPadButtonPressed) != 0; };
    in.confirm = pad.IsConfirm(1);
    in.cancel = pad.IsCancelPressed();
    in.start = pad.TestStart(1);
    in.select = pad.IsSelectPressed();
    // Button bytes: 0 square, 1 triangle, 4 R1, 5 L1.
    in.square = pressed(0);
    in.triangle = pressed(1);
    in.r1 = pressed(4);
    in.l1 = pressed(5);
    // Button bytes 6 and 7: R2 and L2.
    const auto held = [&](int button) { return (pad.Button(button) & 1) != 0; };
    // R1 and L1 are read twice from the same byte: kPadButtonPressed gives the press above, bit 0
    // the held state here.
    in.r1Held = held(4);
    in.l1Held = held(5);
    in.r2Held = held(6);
    in.l2Held = held(7);
    return in;
}

TRAINING_MENU_OUTCOME TrainingMenuDriver()
{
    CBattleWorld& w = Battle();
    const int local = w.status.localSide & 1;
    TRAINING_MENU_OUTCOME out;
    if (TrainingMenuRequest() == 1) {
        // StopDummyRecording reports the state it found, so a recording cut off by the menu is
        // remembered as resultValue 1.
        const bool wasRecording = StopDummyRecording() == DUMMY_RECORDER::kRecording;
        g_menu = std::make_unique<CBtlTrainingMenu>();
        g_menu->resultValue = wasRecording ? 1 : 0;
        g_menu->requestFlags = TrainingMenuRequestFlags();
        // The flags belong to one opening; left set, they would reach the next menu too.
        TrainingMenuRequestFlags() = 0;
        g_menu->strings = g_sources.strings;
        g_menu->openSubScreen = g_sources.subScreens;
        g_menu->buttonIcons = g_sources.buttonIcons;
        const std::string def = g_sources.definition ? g_sources.definition() : DefaultDefinition();
        const std::string bgm = g_sources.bgmList ? g_sources.bgmList() : ReadText("grpdat/CSel/bgmselect.txt");
        if (g_sources.battle) g_sources.battle(g_battle);
        // Set after the battle callback, so these two fields come from the battle status whatever
        // the callback wrote.
        g_battle.localSide = local;
        g_battle.arcadeTraining = w.status.battleMode == 0 && w.status.playKind == 1;
        g_menu->StartLoad(def.empty() ? nullptr : def.c_str(), bgm.empty() ? nullptr : bgm.c_str(),
                          g_sources.facts ? g_sources.facts() : TRAINING_MENU_FACTS{}, g_battle);
        TRAINING_KEY_STATE& keys = TrainingKeys();
        keys.recordKeyState = TRAINING_KEY_STATE::kIdle;
        keys.holdCounter = 0;
        keys.standbyTap = 0;
        // Tested after the recording was stopped above; a recorder in another state than kOff
        // keeps its control.
        if (GetDummyRecorder().state == DUMMY_RECORDER::kOff) SetDummyControl(local, local);
        TrainingMenuRequest() = 0;
    }
    if (!g_menu) return out;
    // A menu created above gets its first update in the same call.
    g_menu->Update(g_sources.input ? g_sources.input() : ReadTrainingMenuPad(local));
    int32_t code = g_menu->state == CBtlTrainingMenu::kIdle ? g_menu->result : 0;
    // Arcade training's time ran out while the menu was open: it closes as if resumed.
    if (code == 0 && g_battle.arcadeTraining && GetPcInfo(local).acTraining.remainingFrames <= 0) code = 1;
    // A menu without a result stays while the battle scene runs; a scene change deletes it.
    if (code == 0 && GetSceneState().sceneId == kSceneBattle) return out;
    // Read before the reset, because the value is deleted with the menu. The slot is already empty
    // while the result is acted on.
    const int32_t value = g_menu->resultValue;
    g_menu.reset();
    out = ActOnTrainingMenuResult(code, value);
    w.g.PauseRequest = 0;
    return out;
}
