/*
 * Runs the training menu from loading its rows to handing the battle a result code. StartLoad
 * builds the rows on a thread, and Update, called once per frame, joins that thread, takes input
 * and fades the menu out. Closing goes through a row id: Close may replace the id, ResultFor turns
 * it into the result, and the values are stored before Release. Confirmation, choice window,
 * command list and settings screens each take the input while they are up. A quick-restart request
 * passes through the same states without showing anything or building rows.
 */
#include "code/scene/trainingmenu/trainingmenu.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "code/btlfunc/pausemenu/choicewindow.h"
#include "code/btlfunc/training/btltrainingmode.h"
#include "code/sceneproc/battle/commandlist.h"
#include "code/padinput/padstate.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr int32_t kFadeFrames = 10;
constexpr int32_t kTrainingMenuCursorSound = 150, kTrainingMenuDecideSound = 156, kTrainingMenuCancelSound = 143;

// The confirmation windows' questions (system string ids).
constexpr int32_t kAskCharaSelect = 12, kAskMainMenu = 14, kAskCasualMatchMenu = 17, kAskRankMatchMenu = 18,
                  kAskNetRoom = 19, kAskChangeChara = 20, kAskDeleteSlot = 45, kAskAllDefaults = 50,
                  kAskDamageDefaults = 51;

using TrainingMenuW = TRAINING_SETTING;

} // namespace

// The loader thread uses this object's members, and destroying a std::thread that is still
// joinable ends the program, so Release has to join it first.
CBtlTrainingMenu::~CBtlTrainingMenu() { Release(); }

// Keeps a pointer to battle, which must outlive the menu's use of it; the facts and both texts are
// copied for the thread. A null text is stored as empty but remembered in haveTexts, so the load
// fails and Update ends with result 1.
void CBtlTrainingMenu::StartLoad(const char* definition, const char* bgmList, const TRAINING_MENU_FACTS& facts,
                                 TRAINING_MENU_BATTLE& battle)
{
    // Joins a loader left from an earlier opening before the strings it reads are replaced;
    // assigning to a joinable std::thread would also end the program.
    Release();
    battle_ = &battle;
    facts_ = facts;
    const bool haveTexts = definition && bgmList;
    definition_ = definition ? definition : "";
    bgm_ = bgmList ? bgmList : "";
    state = kOpening;
    counter = 0;
    result = 0;
    // A quick-restart request from the opener never shows the menu, so its rows are not built.
    if (SpecialRequest()) {
        loaded_ = true;
        return;
    }
    // Until Update joins this thread in kOpening, the rows and loaded_ belong to it and nothing
    // else may touch them.
    loader_ = std::thread([this, haveTexts] {
        loaded_ = haveTexts && values.rows.Build(definition_.c_str(), bgm_.c_str(), facts_) == 1;
    });
}

// Joins the threads before dropping what they work on. It leaves result and the state alone, so
// the result can still be read after the menu has closed.
void CBtlTrainingMenu::Release()
{
    if (loader_.joinable()) loader_.join();
    if (commandView) {
        commandView->JoinThread();
        commandView.reset();
    }
    subScreen.reset();
    ClearChoiceWindow();
    ReleaseChoiceWindowCursor();
    ReleaseTexture(pageDot_);
    ReleaseTexture(currentPageDot_);
    pageDot_ = currentPageDot_ = nullptr;
}

// values.page counts titles, while rows are stored by row page; titlePages maps one to the other.
// Index rows, visible lists and rememberedCursor with this, not with values.page. Without titles
// it gives 0.
int32_t CBtlTrainingMenu::Page() const
{
    const auto& tp = values.rows.titlePages;
    return tp.empty() ? 0 : tp[size_t(std::clamp(values.page, 0, int32_t(tp.size()) - 1))];
}

// The cursor counts visible rows only, so it goes through the visible list to reach the row
// itself. Returns null when the cursor lies outside that list, which callers have to check.
CSceneDlgItem* CBtlTrainingMenu::CursorRow()
{
    const auto& visible = values.rows.visible[size_t(Page())];
    if (values.cursor < 0 || values.cursor >= int32_t(visible.size())) return nullptr;
    return values.rows.pages[size_t(Page())].At(visible[size_t(values.cursor)]);
}

void CBtlTrainingMenu::Update(const TRAINING_MENU_INPUT& input)
{
    // Counted before the switch, so a state entered with counter 0 sees 1 on its first frame.
    ++counter;
    ++blink;
    StepTrainingMenuCursors();
    // 255 / 10 gives 25 per frame. Fading in adds 50 and is full after six frames; fading out
    // takes 25 and needs eleven, which the one kClosing frame plus ten kFading frames provide.
    constexpr int32_t kStep = 255 / kFadeFrames;
    menuAlpha = shown ? std::min(255, menuAlpha + 2 * kStep) : std::max(0, menuAlpha - kStep);
    dimAlpha = dimWanted ? std::min(255, dimAlpha + 2 * kStep) : std::max(0, dimAlpha - kStep);
    ++guideFrames;
    const auto towardsZero = [](int32_t v, int32_t step) { return v > 0 ? std::max(0, v - step) : std::min(0, v + step); };
    rowSlide = towardsZero(rowSlide, 25);
    if (rowSlide == 0) rowsSlide = false;
    switch (state) {
    case kOpening:
        // The join comes before loaded_ is read, so the thread's writes are complete and visible
        // here.
        if (loader_.joinable()) loader_.join();
        if (!loaded_) {
            state = kFailed;
            break;
        }
        if (!SpecialRequest()) {
            values.LoadValues(*battle_);
            pageDot_ = LoadTextureFile(kTrainingPageDotPicture);
            currentPageDot_ = LoadTextureFile(kTrainingCurrentPageDotPicture);
        }
        // Taken after LoadValues, so these are the selections the menu opened with. Close compares
        // against them to see whether the player changed a character, stage or music row; -1 marks
        // a row that is not in the list.
        for (size_t i = 0; i < kChangeRows.size(); ++i) {
            const CSceneDlgItem* r = values.rows.FindRow(kChangeRows[i]);
            openedChoice_[i] = r ? r->selection : -1;
        }
        // The page and cursor may come from an earlier opening with other rows. If either no
        // longer fits, the menu starts at the top of the first page.
        if (values.page < 0 || values.page >= int32_t(values.rows.titles.size()) ||
            values.cursor >= int32_t(values.rows.visible[size_t(Page())].size())) {
            values.page = values.cursor = values.scroll = 0;
        }
        state = kOpen;
        // A quick-restart request never shows the menu.
        shown = !SpecialRequest();
        QuickRestartStep(input);
        break;
    case kOpen:
        // While a sub screen is up, and on the frame it finishes, the menu takes no input, so the
        // press that closed the screen does not also act on a row.
        if (StepSubScreens()) break;
        // The menu is still fading in (or hidden by a quick-restart request).
        if (!shown || menuAlpha < 255) QuickRestartStep(input);
        InputStep(input);
        break;
    case kMission:
        // The mission course loads; then the menu fades out and leaves for the mission.
        if (subScreen && !subScreen->Update()) break;
        // This path skips Close and sets the row itself: 9 becomes result 7. EnterMission has
        // already hidden the menu and the dimming.
        subScreen.reset();
        closingRow_ = 9;
        state = kFading;
        counter = 0;
        break;
    case kClosing: state = kFading; counter = 0; break;
    case kFading:
        // A quick restart the opener asked for closes after one frame.
        if (counter >= (SpecialRequest() ? 1 : kFadeFrames)) {
            // ResultFor can write the recording slot into the settings, so it runs once, here, and
            // not at each place that closes the menu.
            result = ResultFor(closingRow_);
            values.result = result;
            if (SpecialRequest()) {
                // No rows were built for a quick-restart request, so only the restart position is
                // stored.
                values.StoreRestartPosition(*battle_);
            } else {
                // Leaving for the character select, the menus or a reload keeps the restart row's
                // position for the next battle.
                if (closingRow_ == 9 || closingRow_ == 10 || closingRow_ == 87 || closingRow_ == 94) {
                    values.restartChoice = values.GetRowValue(1);
                    values.StoreRestartPosition(*battle_);
                }
                values.StoreValues(*battle_);
            }
            Release();
            state = kIdle;
        }
        break;
    // Ends with the result of a plain close and stores nothing, as there are no loaded values.
    case kFailed:
        result = 1;
        Release();
        state = kIdle;
        break;
    default: break;
    }
}

// Maps the closing row to the result the battle acts on. Rows 72 to 81 are recording slots 0 to 9
// and also change the settings: row 75 makes slot 3 the recording slot, switches its playback on
// and returns 5. Rows not listed return 1.
int32_t CBtlTrainingMenu::ResultFor(int32_t row) const
{
    if (row >= 72 && row <= 81) {
        GetTrainingSetting()[TRAINING_SETTING::kRecordingSlot] = row - 72;
        GetTrainingSetting().words[TRAINING_SETTING::kPlaybackEnables + size_t(row - 72)] = 1;
        return 5;
    }
    switch (row) {
    // Row 1 depends on restartChoice: a chosen position, 0 included, gives 9, and a negative one
    // gives 4.
    case 1: return values.restartChoice >= 0 ? 9 : 4;
    case 2: case 115: return 10;
    case 3: return 4;
    case 9: return 7;
    case 10: return 3;
    case 56: return 8;
    case 61: return 5;
    case 87: return 2;
    case 94: return 6;
    default: return 1;
    }
}

// Begins the close; Update finishes it over the next frames. The steps depend on their order: row
// 0 may first turn into 56 or 94, and the gauge rule below then has to see the replaced row.
void CBtlTrainingMenu::Close(int32_t row)
{
    // Closing to the battle first compares the gauge and character rows with what is stored.
    if (row == 0) {
        // Rows 36 to 55 match storedGauges 0 to 19. One differing gauge turns the close into row
        // 56, result 8, and the character, stage and music rows are then not compared.
        for (int32_t i = 0; i < 20; ++i) {
            if (values.rows.FindRow(36 + i) && values.GetRowValue(36 + i) != values.storedGauges[size_t(i)]) row = 56;
        }
        // The character, stage and music rows showed the battle's own when the menu opened; a row the
        // player moved away from asks for the reload. (A current music or character the list does
        // not hold cannot be shown, so the opening selection stands for it.)
        for (size_t i = 0; i < kChangeRows.size() && row == 0; ++i) {
            const CSceneDlgItem* r = values.rows.FindRow(kChangeRows[i]);
            if (r && r->selection != openedChoice_[i]) row = 94;
        }
    }
    if (row == 3) values.restartChoice = 10;
    // With the second character gauge set, these closes restart from position 0.
    if ((row == 56 || row == 1 || row == 2 || (row >= 36 && row <= 55)) && values.rows.FindRow(37) &&
        values.GetRowValue(37) != 0) {
        // Position 0 has to go to four places, the pending choice, the restart row, the settings
        // and the battle, because the row and the choice are read again when the values are
        // stored.
        values.restartChoice = 0;
        if (CSceneDlgItem* restart = values.rows.FindRow(1)) SelectRowValue(*restart, 0);
        GetTrainingSetting()[TrainingMenuW::kRestartPosition] = 0;
        if (battle_) battle_->restartKind = 0;
    }
    shown = false;
    dimWanted = false;
    closingRow_ = row;
    state = kClosing;
}

// Moves by step titles, wrapping both ways: with 4 titles, page 0 and step -1 give (-1 + 4) % 4 =
// 3. Each row page gets back the cursor it was left with.
void CBtlTrainingMenu::SwitchPage(int32_t step)
{
    const int32_t n = int32_t(values.rows.titles.size());
    if (n <= 0) return;
    rememberedCursor[size_t(Page())] = values.cursor;
    values.page = ((values.page + step) % n + n) % n;
    PlayMenuSound(kTrainingMenuCursorSound);
    values.cursor = rememberedCursor[size_t(Page())];
    // Places the restored cursor on the second-to-last shown row where the list allows it; the
    // inner max keeps the upper bound at 0 for lists shorter than the window.
    values.scroll = std::clamp(values.cursor - (kShownRows - 2), 0,
                               std::max(0, int32_t(values.rows.visible[size_t(Page())].size()) - kShownRows));
    StartRowSlide(step > 0 ? 1 : -1, true);
}

void CBtlTrainingMenu::StartRowSlide(int32_t direction, bool rowsChanged)
{
    // Update takes 25 off per frame, so a slide lasts four frames. The sign gives the direction.
    rowSlide = direction > 0 ? 100 : -100;
    rowsSlide = rowsChanged;
    guideFrames = 0;
}

// Wraps around the visible rows and scrolls only as far as needed, so that one more row stays in
// view beyond the cursor until an end of the list is reached.
void CBtlTrainingMenu::MoveCursor(int32_t step)
{
    const int32_t rows = int32_t(values.rows.visible[size_t(Page())].size());
    if (rows <= 0) return;
    const int32_t scrollBefore = values.scroll;
    values.cursor = ((values.cursor + step) % rows + rows) % rows;
    PlayMenuSound(kTrainingMenuCursorSound);
    if (rows <= kShownRows) {
        values.scroll = 0;
    } else if (step > 0) {
        // The current scroll is the lower bound, so moving down does not scroll back up. Wrapping
        // to row 0 returns to the top.
        values.scroll = values.cursor == 0 ? 0 : std::clamp(values.cursor - (kShownRows - 2), values.scroll, rows - kShownRows);
    } else {
        // Scrolls up only when the cursor would reach the top shown row: at scroll 5, moving to
        // row 5 gives min(5, 4) = 4. Wrapping to the last row jumps to the end.
        values.scroll = values.cursor == rows - 1 ? rows - kShownRows : std::min(values.scroll, std::max(0, values.cursor - 1));
    }
    rememberedCursor[size_t(Page())] = values.cursor;
    StartRowSlide(step, values.scroll != scrollBefore);
}

// Steps the selection under the cursor with wrap: with 3 options, selection 0 and step -1 give 2.
// Rows 30 to 34 also write their on or off state straight to the settings, as TakeChoice does.
void CBtlTrainingMenu::StepValue(int32_t step)
{
    CSceneDlgItem* row = CursorRow();
    if (!row) return;
    const int32_t options = row->GetOptionCount();
    if (options <= 0) return;  // a list without values stays as it is
    const int32_t before = row->selection;
    row->selection = ((row->selection + step) % options + options) % options;
    if (row->selection != before) PlayMenuSound(kTrainingMenuCursorSound);
    if (row->id >= 30 && row->id <= 34)
        GetTrainingSetting().words[TRAINING_SETTING::kRecoveryEnables + size_t(row->id - 30)] = row->GetValue() != 0 ? 1 : 0;
}

// Opens the shared choice window, either on the row's own options or, with delayWindow, on a
// recovery row's delay. The delay form indexes the settings by id - 30, so it may only be used for
// rows 30 to 34. Returns false, opening nothing, when a row has fewer than two options.
bool CBtlTrainingMenu::OpenChoiceFor(CSceneDlgItem& row, bool delayWindow)
{
    std::vector<std::string> entries;
    int32_t at = row.selection;
    const bool recovery = row.id >= 30 && row.id <= 34;
    if (delayWindow) {
        for (int f = 0; f <= 20; ++f) {
            char text[8];
            std::snprintf(text, sizeof text, "%2dF", f);
            entries.push_back(text);
        }
        SetChoiceWindowTitle(values.rows.delayTitle);
        // The entries run from 0F to 20F in order, so the stored frame count is also the index of
        // its entry.
        at = GetTrainingSetting().words[TRAINING_SETTING::kRecoveryDelays + size_t(row.id - 30)];
    } else {
        if ((row.valueKind != 1 && row.valueKind != 2) || row.children.size() < 2) return false;
        for (const auto& c : row.children) entries.push_back(c->text && *c->text.get() ? c->text.get() : "*");
        SetChoiceWindowTitle(row.text ? row.text.get() : "");
    }
    SetChoiceWindowEntries(entries);
    ChoiceWindow().layer = layer + 1;
    OpenChoiceWindow(at, delayWindow ? 1 : 0);
    ChoiceWindow().defaultIndex = delayWindow || recovery ? 0 : -1;
    // The row is remembered by id and looked up again in TakeChoice, so no row pointer is held
    // while the window is open.
    choiceRow_ = row.id;
    PlayMenuSound(kTrainingMenuDecideSound);
    return true;
}

// Takes over what the closed window returned. The ready flag and choiceRow_ are cleared before any
// early return, so a cancelled window is not processed again on the next frame.
void CBtlTrainingMenu::TakeChoice()
{
    CHOICE_WINDOW& cw = ChoiceWindow();
    cw.resultReady = 0;
    CSceneDlgItem* row = values.rows.FindRow(choiceRow_);
    const int32_t id = choiceRow_;
    choiceRow_ = -1;
    if (!row || cw.cancelled) return;
    // Kind 1 is the delay window, whose result is a frame count and not an option index.
    if (cw.kind == 1 && id >= 30 && id <= 34) {
        GetTrainingSetting().words[TRAINING_SETTING::kRecoveryDelays + size_t(id - 30)] = std::clamp(cw.result, 0, 20);
        return;
    }
    if (cw.result < 0 || cw.result >= int32_t(row->children.size())) return;
    row->selection = cw.result;
    if (id >= 30 && id <= 34)
        GetTrainingSetting().words[TRAINING_SETTING::kRecoveryEnables + size_t(id - 30)] = row->GetValue() != 0 ? 1 : 0;
}

void CBtlTrainingMenu::OpenConfirm(int32_t window, int32_t row)
{
    confirmWindow = window;
    // Entry 1 refuses and entry 0 accepts, so a second quick press of confirm does not accept the
    // question.
    confirmCursor = 1;
    confirmRow_ = row;
    PlayMenuSound(kTrainingMenuDecideSound);
}

void CBtlTrainingMenu::ConfirmStep(const TRAINING_MENU_INPUT& in)
{
    if (in.direction == 2 || in.direction == 8 || in.direction == 4 || in.direction == 6) {
        // There are two entries, so each of the four directions simply swaps them.
        confirmCursor ^= 1;
        PlayMenuSound(kTrainingMenuCursorSound);
    } else if (in.cancel || ((in.confirm || in.square) && confirmCursor == 1)) {
        confirmWindow = -1;
        PlayMenuSound(kTrainingMenuCancelSound);
    } else if (in.confirm || in.square) {
        PlayMenuSound(kTrainingMenuDecideSound);
        AcceptConfirm();
    }
}

void CBtlTrainingMenu::AcceptConfirm()
{
    const int32_t window = confirmWindow;
    // Cleared before acting, so InputStep no longer sends input to the question in the cases that
    // leave the menu open.
    confirmWindow = -1;
    TRAINING_SETTING& set = GetTrainingSetting();
    switch (window) {
    case kAskCharaSelect:
        fadeToBlack = true;
        return Close(10);
    case kAskMainMenu:
    // The questions differ only in their wording; these four all leave through row 87, result 2.
    case kAskCasualMatchMenu:
    case kAskRankMatchMenu:
    case kAskNetRoom:
        fadeToBlack = true;
        return Close(87);
    case kAskChangeChara:
        fadeToBlack = true;
        return Close(94);
    case kAskDeleteSlot:
        // confirmRow_ holds the slot's row id, so row 72 is slot 0.
        values.EraseDummySlot(confirmRow_ - 72);
        // An emptied slot loses its playback switch.
        for (int32_t slot = 0; slot < kDummySlotCount; ++slot) {
            if (DummyRecorderSlotFrames(slot) == 0) set.words[TrainingMenuW::kPlaybackEnables + size_t(slot)] = 0;
        }
        return;
    case kAskDamageDefaults: RequestDamagePanelClear(); return;
    case kAskAllDefaults:
        if (battle_) values.ResetRows(-1, *battle_);
        for (size_t i = 0; i < 5; ++i) {
            set.words[TrainingMenuW::kRecoveryEnables + i] = 0;
            set.words[TrainingMenuW::kRecoveryDelays + i] = 0;
            set.words[TrainingMenuW::kRecoveryRequests + i] = 0;
        }
        for (size_t k = 0; k < size_t(kDummySlotCount); ++k) set.words[TrainingMenuW::kPlaybackEnables + k] = 0;
        // Leaves through row 56, result 8, so the battle starts again with the defaults.
        return Close(56);
    default: return;
    }
}

// Hides the menu and its dimming to show the battle. The state stays kOpen, so InputStep keeps
// running and can bring the menu back.
void CBtlTrainingMenu::View(bool on)
{
    viewing = on;
    shown = !on;
    dimWanted = !on;
}

// Confirm (or square) on a row that acts: the row table.
void CBtlTrainingMenu::ActOnRow(int32_t id)
{
    // A dim restart or state row ignores confirm; other dim rows act as usual.
    if ((id == 1 || id == 2 || id == 3) && values.IsRowDisabled(id)) return;
    switch (id) {
    case 4: return OpenCommandList();
    case 5: case 6: case 7: return OpenSettingsScreen(id);
    case 9: return EnterMission();
    case 8: return View(true);
    case 10: return OpenConfirm(kAskCharaSelect, id);
    case 87: return OpenConfirm(kAskMainMenu, id);
    case 88: return OpenConfirm(kAskCasualMatchMenu, id);
    case 89: return OpenConfirm(kAskRankMatchMenu, id);
    case 90: return OpenConfirm(kAskNetRoom, id);
    case 91: case 92: case 93: case 94: case 95: return OpenConfirm(kAskChangeChara, id);
    case 67: return OpenConfirm(kAskDamageDefaults, id);
    case 85: return OpenConfirm(kAskAllDefaults, id);
    default: break;
    }
    // These rows close the menu under their own id, which ResultFor reads later.
    if (id == 1 || id == 2 || id == 3 || (id >= 36 && id <= 55) || (id >= 72 && id <= 81)) {
        PlayMenuSound(kTrainingMenuDecideSound);
        Close(id);
    }
}

void CBtlTrainingMenu::OpenCommandList()
{
    if (commandView) return;
    PlayMenuSound(kTrainingMenuDecideSound);
    const int32_t side = battle_ ? battle_->localSide & 1 : 0;
    commandView = std::make_unique<CCommandView>();
    commandView->layer = layer + 1;
    commandView->side = commandView->openingSide = side;
    commandView->pad = std::max(GetPlayerPad(side), 0);
    GetSideCharacters(commandView->sideCharacters);
    commandView->Reset(0);
    // Only the menu is hidden; the dimming stays behind the list, and StepSubScreens shows the
    // menu again afterwards.
    shown = false;
}

void CBtlTrainingMenu::OpenSettingsScreen(int32_t row)
{
    if (subScreen || commandView || !openSubScreen) return;
    subScreen = openSubScreen(row, layer + 1, battle_ ? battle_->localSide & 1 : 0);
    // When no screen could be made the menu stays as it was, without a sound.
    if (!subScreen) return;
    PlayMenuSound(kTrainingMenuDecideSound);
    shown = false;
}

void CBtlTrainingMenu::EnterMission()
{
    PlayMenuSound(kTrainingMenuDecideSound);
    subScreen = openSubScreen ? openSubScreen(9, kMissionLoadLayer, battle_ ? battle_->localSide & 1 : 0) : nullptr;
    // With no loading screen to wait for, the menu closes for the mission at once.
    if (!subScreen) return Close(9);
    shown = false;
    dimWanted = false;
    state = kMission;
    counter = 0;
}

// Returns true while a sub screen has the frame, including the frame on which it finishes and the
// menu is shown again. The command list's thread is joined before the view is destroyed.
bool CBtlTrainingMenu::StepSubScreens()
{
    if (commandView) {
        commandView->Update();
        if (commandView->finished == 0) return true;
        commandView->JoinThread();
        commandView.reset();
    } else if (subScreen) {
        if (!subScreen->Update()) return true;
        subScreen.reset();
    } else {
        return false;
    }
    shown = true;
    return true;
}

// The restart position the held direction picks: each direction its own place, up-right the
// stored state (when the second character gauge is off), neutral the default.
static int32_t QuickRestartPositionFor(int32_t held)
{
    const TRAINING_SETTING& set = GetTrainingSetting();
    // Reads the stored setting and not the menu row, because a quick-restart request has no rows.
    const bool gaugeSet = set.words[TrainingMenuW::kCharaGaugeValues + 1] != 0;
    switch (held) {
    case 1: return 3;
    case 2: return 0;
    case 3: return 4;
    case 4: return 1;
    case 6: return 2;
    case 7: return 6;
    case 8: return 5;
    case 9: return gaugeSet ? 0 : 10;
    default: return gaugeSet && set[TrainingMenuW::kRestartPosition] == 10 ? 0 : 8;
    }
}

// Tracks the quick restart in one number: -1 waits for start to be released, -2 waits for the
// second press, and 0 or more is the chosen position, which InputStep consumes.
void CBtlTrainingMenu::QuickRestartStep(const TRAINING_MENU_INPUT& in)
{
    if (SpecialRequest()) {
        // The opener's request decides once, on the opening frame.
        if (quickRestart == -1)
            quickRestart = (requestFlags & kQuickRestartFromStart) != 0 ? 0 : QuickRestartPositionFor(in.heldDirection);
    } else if (facts_.arcadeRules) {
        // The start press that opened the menu must be let go before a second one counts.
        if (quickRestart == -1 && !in.start) {
            quickRestart = -2;
        } else if (quickRestart == -2 && in.start) {
            quickRestart = QuickRestartPositionFor(in.heldDirection);
        }
    }
}

// Offers the input to one taker at a time, in order: quick restart, confirmation, viewing, choice
// window, page buttons, then the row under the cursor. Moving a step changes which one wins when
// several could react.
void CBtlTrainingMenu::InputStep(const TRAINING_MENU_INPUT& in)
{
    if (quickRestart >= 0) {
        // A chosen position restarts when the player turned quick restart on, or the opener asked.
        if (SpecialRequest() || GetTrainingSetting()[TrainingMenuW::kQuickRestartSet] == 1) {
            values.restartChoice = quickRestart;
            return Close(1);
        }
        // With quick restart off the choice is dropped, and the same start press goes on below as
        // an ordinary one, which closes to the battle.
        quickRestart = -1;
    }
    if (confirmWindow >= 0) return ConfirmStep(in);
    if (viewing) {
        if (in.confirm || in.select) {
            View(false);
        } else if (in.cancel) {
            PlayMenuSound(kTrainingMenuCancelSound);
            Close(0);
        } else if (in.start) {
            Close(0);
        }
        return;
    }
    CHOICE_WINDOW& cw = ChoiceWindow();
    if (cw.open) {
        cw.direction = in.direction;
        cw.confirm = in.confirm;
        cw.cancel = in.cancel;
        cw.square = in.square;
        UpdateChoiceWindow();
        StepChoiceWindowCursor();
        // The result is taken only once the window has closed.
        if (cw.open) return;
    }
    if (cw.resultReady && choiceRow_ >= 0) TakeChoice();
    if (in.r1 || in.l1) {
        // One shoulder pressed while the other is held goes back to the first page.
        if ((in.r1 && in.l1Held) || (in.l1 && in.r1Held)) SwitchPage(-values.page);
        else SwitchPage(in.r1 ? 1 : -1);
        return;
    }
    const bool shoulderHeld = in.r1Held || in.l1Held || in.r2Held || in.l2Held;
    CSceneDlgItem* row = CursorRow();
    const int32_t id = row ? row->id : -1;
    const bool slot = id >= 72 && id <= 81;
    if (in.triangle) {
        if (slot) {
            // An empty slot has nothing to delete, so triangle does nothing there.
            if (DummyRecorderSlotFrames(id - 72) != 0) OpenConfirm(kAskDeleteSlot, id);
        } else if (row) {
            OpenChoiceFor(*row, false);
        }
        return;
    }
    if (in.start) return Close(0);
    if (in.cancel) {
        PlayMenuSound(kTrainingMenuCancelSound);
        return Close(0);
    }
    if (in.select) return View(true);
    if (in.confirm || in.square) {
        // On recovery rows square flips the switch, while confirm opens the delay window.
        if (id >= 30 && id <= 34) {
            if (in.square) {
                int32_t& on = GetTrainingSetting().words[TrainingMenuW::kRecoveryEnables + size_t(id - 30)];
                on = on ? 0 : 1;
                PlayMenuSound(kTrainingMenuCursorSound);
            } else {
                OpenChoiceFor(*row, true);
            }
            return;
        }
        if (slot && in.square) {
            if (DummyRecorderSlotFrames(id - 72) != 0) {
                int32_t& on = GetTrainingSetting().words[TrainingMenuW::kPlaybackEnables + size_t(id - 72)];
                on = on ? 0 : 1;
                PlayMenuSound(kTrainingMenuCursorSound);
            }
            return;
        }
        if (row) ActOnRow(id);
        return;
    }
    switch (in.direction) {
    case 2: MoveCursor(1); break;
    case 8: MoveCursor(-1); break;
    case 6:
    case 4:
        // A row of value kind -1 has nothing to step, so left and right turn the page there;
        // holding a shoulder button does the same on other rows.
        if ((row && row->valueKind == -1) || shoulderHeld) SwitchPage(in.direction == 6 ? 1 : -1);
        else StepValue(in.direction == 6 ? 1 : -1);
        break;
    default: break;
    }
}
