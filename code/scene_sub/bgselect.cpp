/*
 * Runs the panel on which a stage and a BGM track are picked, and keeps the marks that take
 * entries out of the random draw. RebuildMasterList has to fill the master list before Open copies
 * it and resets the panel; Start then begins the fade-in, and Update drives the state frame by
 * frame until result holds the outcome. While the panel is active, LocalStep reads the input or
 * FollowerStep takes over the peer's choice, and either settles it through Decide. The marks are
 * edited directly in the system save data.
 */
#include "code/scene_sub/bgselect.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "code/savedata/systemsavedata.h"
#include "code/padinput/padstate.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/system/randomgenerator.h"
#include "librariesandsdks/dxtools/formats/strformat.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "network/profile/localpublish.h"
#include "platform/devices/input.h"

namespace {

constexpr const char* kBgmSelectPath = "grpdat/CSel/bgmselect.txt";
constexpr const char* kHelpTextPath = "System/str_jp/BgSelectHelpText.csv";
// The panel's decision plays its own sound; cursor and cancel are the dialogs' sounds.
constexpr int32_t kSePanelDecide = 151;
constexpr int32_t kFadeFrames = 8;
constexpr int32_t kMarkCount = 128;
constexpr int32_t kMessageCode = 9;

IBgSelectLinks g_defaultLinks;
IBgSelectLinks* g_links = &g_defaultLinks;
int32_t g_currentBgm = 0;

// The bgmselect.txt text, NUL-terminated, held until a reload.
std::unique_ptr<std::string> g_bgmSelectText;
// The help-text table and its five texts (null while not loaded).
std::unique_ptr<CCsvTable> g_helpTable;
std::array<const char*, 5> g_helpTexts{};

void PlaySe(int32_t n)
{
    CSoundEffect_Manager::PlaySystemSe(n);
}

// Points into the live save data, so a write through it changes the save at once. Stage marks
// start at byte 64 and track marks at byte 192, one byte per id.
uint8_t* SaveRecordStart()
{
    return GetSystemSaveData().bytes.data() + CSystemSaveData::kCharaFlags;
}

}  // namespace

void SetBgSelectLinks(IBgSelectLinks* links)
{
    g_links = links != nullptr ? links : &g_defaultLinks;
}

IBgSelectLinks& GetBgSelectLinks()
{
    return *g_links;
}

int32_t& CurrentBgmSelection()
{
    return g_currentBgm;
}

uint8_t* StageBgmRecord()
{
    return SaveRecordStart();
}

// Stage 12 with list position 5, decided, becomes 0, 9, 1, 12, 5, 1. The BGM travels as a list
// position and not as a track number, so both sides need the same list order.
std::array<uint8_t, kBgSelectMessageSize> MakeBgSelectMessage(int32_t stageId, int32_t bgmCursor, bool decided)
{
    return {0, static_cast<uint8_t>(kMessageCode), 1, static_cast<uint8_t>(stageId & 0xFF),
            static_cast<uint8_t>(bgmCursor & 0xFF), static_cast<uint8_t>(decided ? 1 : 0)};
}

int32_t BgmNameScrollOffset(int32_t width, int32_t frames)
{
    if (width <= 500) {
        return 0;
    }
    // The period is two holds of 120 frames plus width - 500 frames of scrolling. A 600-pixel name
    // has a period of 340: offset 0 up to frame 120, then one pixel less per frame down to -100 at
    // frame 220, held until frame 340 starts over.
    const int32_t period = width - 260;
    const int32_t t = frames % period;
    if (t < 120) {
        return 0;
    }
    if (period - t <= 120) {
        return 500 - width;
    }
    return 120 - t;
}

float StageSlotX(int32_t slot, float scroll)
{
    static constexpr std::array<float, 9> kSlotX{-166, -56, 54, 164, 274, 394, 518, 628, 738};
    const int32_t s = std::clamp(slot, 0, 8);
    const float x = kSlotX[s];
    // A negative scroll blends towards the slot on the left: slot 1 at -0.5 lies halfway between
    // -56 and -166, at -111. The end slots have no neighbour on their outer side and stay put.
    if (scroll < 0.0f && s > 0) {
        return x + (kSlotX[s - 1] - x) * -scroll;
    }
    if (scroll > 0.0f && s < 8) {
        return x + (kSlotX[s + 1] - x) * scroll;
    }
    return x;
}

int32_t TimeLeftSeconds(int32_t frames)
{
    // A running clock never shows 0: 59 frames give 1 and 60 give 2. Both 0 and the -1 of a panel
    // without a time limit give 0.
    return frames / 60 + (frames > 0 ? 1 : 0);
}

bool LoadBgmSelectFile(bool reload)
{
    if (!reload && g_bgmSelectText) {
        return true;
    }
    g_bgmSelectText.reset();
    if (auto whole = ReadWholeFile(kBgmSelectPath)) {
        g_bgmSelectText = std::make_unique<std::string>(whole->text(), whole->size);
    }
    return g_bgmSelectText != nullptr;
}

// Returns 1 only when this call read the file. A table that is already loaded and a file that does
// not open both give 0, so 0 alone does not mean failure.
int LoadBgSelectHelpText()
{
    if (g_helpTable) {
        return 0;
    }
    auto table = std::make_unique<CCsvTable>();
    if (!table->Open(kHelpTextPath)) {
        return 0;
    }
    for (int i = 0; i < 5; ++i) {
        const char* cell = table->GetCell(static_cast<size_t>(i), 0);
        g_helpTexts[i] = cell != nullptr ? cell : "";
    }
    g_helpTable = std::move(table);
    return 1;
}

const std::array<const char*, 5>& GetBgSelectHelpTexts()
{
    return g_helpTexts;
}

void FreeBgSelectHelpText()
{
    g_helpTable.reset();
    g_helpTexts.fill(nullptr);
}

void CheckStageBgmFlagsChanged()
{
    const uint8_t* record = SaveRecordStart();
    const std::array<uint8_t, CBgSelect::kRecordSize>& snapshot = GetBgSelect().flagSnapshot;
    // Only the two mark ranges count, bytes 64-191 and 192-319; a change in the first 64 bytes of
    // the record raises no flag.
    for (int32_t offset : {CBgSelect::kStageMarks, CBgSelect::kTrackMarks}) {
        if (!std::equal(record + offset, record + offset + kMarkCount, snapshot.begin() + offset)) {
            SetSystemDataChanged(1);
            return;
        }
    }
}

// The snapshot shows the save data as it stands when the panel is first asked for; data loaded
// later needs another TakeFlagsSnapshot. The master list is still empty here, so this Open applies
// no BGM.
CBgSelect::CBgSelect()
{
    TakeFlagsSnapshot();
    Open(0, 0);
}

CBgSelect::~CBgSelect()
{
    ReleaseResources();
    FreeStageList();
    g_bgmSelectText.reset();
    FreeBgSelectHelpText();
}

CBgSelect& GetBgSelect()
{
    static CBgSelect panel;
    return panel;
}

bool CBgSelect::LoadBgmList()
{
    return GetBgSelect().RebuildMasterList();
}

bool CBgSelect::RebuildMasterList()
{
    masterList.clear();
    masterList.shrink_to_fit();
    masterList.reserve(100);
    // The three fixed entries must come first and match kFixedBgmEntries, since the random draw
    // and the mark button take every position from 3 on as a real track.
    masterList.push_back({-1, GetSysString(167) ? GetSysString(167) : ""});
    masterList.push_back({0, GetSysString(168) ? GetSysString(168) : ""});
    masterList.push_back({-2, GetSysString(169) ? GetSysString(169) : ""});
    if (LoadBgmSelectFile(true)) {
        CIniFile ini;
        ini.LoadFromMemory(g_bgmSelectText->c_str());
        // Sections are named 00 to 99 and may have gaps. The section name sets only the order; the
        // track number comes from "num" and is 1 when that is missing.
        for (int32_t n = 0; n < 100; ++n) {
            const std::string section = StrFormat("%02d", n);
            if (!ini.HasSection(section.c_str())) {
                continue;
            }
            BgSelectBgmEntry entry;
            entry.number = ini.GetInt(section.c_str(), "num", 1);
            if (const char* name = ini.FindValue(section.c_str(), "name")) {
                entry.name.assign(name, static_cast<size_t>(std::clamp(IniTokenLength(name), 0, 255)));
            }
            masterList.push_back(std::move(entry));
        }
    }
    LoadBgSelectHelpText();
    helpTexts = GetBgSelectHelpTexts();
    return true;
}

// Empties the BGM master list; the stage entries and the copy in bgmEntries stay as they are.
void CBgSelect::FreeStageList()
{
    masterList.clear();
    masterList.shrink_to_fit();
}

void CBgSelect::BuildStageEntries()
{
    stageEntries.clear();
    // Position 0 is the random stage, so the list is never empty after this, and LocalStep can
    // treat cursor 0 as the entry without a mark.
    stageEntries.push_back({0, "", -1});
    IBgSelectLinks& links = GetBgSelectLinks();
    const std::vector<int32_t> order = links.StageOrder();
    stageEntries.front().name = links.StageInfo(0).name;
    for (size_t k = 1; k < order.size(); ++k) {
        const int32_t id = order[k];
        if (id < 0 || id >= 100) {
            continue;
        }
        const BgSelectStageInfo info = links.StageInfo(id);
        if (!info.exists || !info.available || info.hidden) {
            continue;
        }
        stageEntries.push_back({id, info.name, info.thumbnail});
    }
}

void CBgSelect::Open(int32_t cancellableFlag, int32_t bgmOnlyFlag)
{
    SetBgmOnly(bgmOnlyFlag);
    cancellable = cancellableFlag;
    // With -1 the countdown neither runs nor reaches the 0 that forces a decision, so a
    // cancellable panel has no time limit.
    timeLeft = cancellable != 0 ? -1 : kTimeLimit;
    inputMode = 0;
    player = decidedStageId = stageCursor = previousStageCursor = 0;
    injectedDirection = injectedDecide = injectedCancel = 0;
    result = alpha = 0;
    stageScroll = bgmScroll = 0.0f;
    state = stateFrames = drawFrames = nameScrollFrames = 0;
    automaticChosen = randomChosen = automaticResolved = 0;
    inputReady = 1;
    BuildStageEntries();
    bgmEntries.clear();
    BuildBgmList();
    // Applies the last selection at once, which can already draw a random track. A random choice
    // is stored as the drawn track, so a reopened panel stands on that track and not on the random
    // entry, unless the choice was deferred.
    SelectBgmByNumber(CurrentBgmSelection(), true);
    SetAnimeLayers();
    helpTexts = GetBgSelectHelpTexts();
}

// Open has to come first, as this resets neither the cursors nor the clock. Update counts timeLeft
// down in every state, the fade-in included.
void CBgSelect::Start()
{
    result = 0;
    state = 2;
    stateFrames = 0;
    bgmOnlyCopy = bgmOnly;
}

void CBgSelect::BuildBgmList()
{
    bgmEntries = masterList;
}

void CBgSelect::SelectStageById(int32_t id)
{
    int32_t index = 0;
    for (size_t i = 0; i < stageEntries.size(); ++i) {
        if (stageEntries[i].stageId == id) {
            index = static_cast<int32_t>(i);
        }
    }
    stageCursor = previousStageCursor = index;
    decidedStageId = id;
}

// Without a match the cursor goes to position 0. Among equal numbers the last one wins here,
// whereas FindBgmIndex takes the first.
void CBgSelect::SelectBgmByNumber(int32_t number, bool apply)
{
    int32_t index = 0;
    for (size_t i = 0; i < bgmEntries.size(); ++i) {
        if (bgmEntries[i].number == number) {
            index = static_cast<int32_t>(i);
        }
    }
    bgmCursor = index;
    if (apply && !bgmEntries.empty()) {
        ApplyBgmChoice();
    }
}

// A miss returns the list size and leaves the cursor alone, so the answer must be compared with
// the size before it serves as an index.
int32_t CBgSelect::FindBgmIndex(int32_t number)
{
    for (size_t i = 0; i < bgmEntries.size(); ++i) {
        if (bgmEntries[i].number == number) {
            bgmCursor = static_cast<int32_t>(i);
            return bgmCursor;
        }
    }
    return static_cast<int32_t>(bgmEntries.size());
}

void CBgSelect::ApplyBgmChoice()
{
    if (bgmEntries.empty()) {
        return;
    }
    IBgSelectLinks& links = GetBgSelectLinks();
    const int32_t n = bgmEntries[static_cast<size_t>(std::clamp(bgmCursor, 0, static_cast<int32_t>(bgmEntries.size()) - 1))].number;
    automaticResolved = 0;
    int32_t resolved = n;
    // The character's track and the random draw happen even when the deferral flag discards them,
    // so the generators advance alike on both machines.
    if (n == -1) {
        automaticResolved = automaticChosen = 1;
        randomChosen = 0;
        resolved = links.CharaStageBgm(automaticChara);
        if (links.BgmDeferred()) {
            resolved = -1;
        }
    } else if (n == 0) {
        automaticChosen = 0;
        randomChosen = 1;
        resolved = PickRandomBgm(links.OnlinePlay() ? kOnlineMusicGenerator : 10);
        if (links.BgmDeferred()) {
            resolved = 0;
        }
    } else {
        automaticChosen = randomChosen = 0;
    }
    // Mute (-2) and real tracks arrive here unchanged. Under the deferral flag the stored value
    // stays -1 or 0, so a later reader still sees an unresolved choice.
    chosenBgm = resolved;
    CurrentBgmSelection() = resolved;
}

int32_t CBgSelect::PickRandomBgm(int32_t generator)
{
    IBgSelectLinks& links = GetBgSelectLinks();
    std::vector<int32_t> candidates;
    const int32_t kind = links.MatchKind();
    // In an online match of kind 1 or 2 the room's flags can replace the local marks. Their sense
    // is the opposite: a nonzero room flag admits a track, a nonzero mark in the save data keeps
    // it out.
    if (useRoomFlags != 0 && links.OnlinePlay() && (kind == 1 || kind == 2)) {
        for (int32_t i = 0; i < 64; ++i) {
            if (roomTrackFlags[i] == 0) {
                continue;
            }
            if (i == 62 || i == 63) {
                candidates.push_back(i == 62 ? 90 : 91);
                break;
            }
            candidates.push_back(i);
        }
    } else {
        for (size_t i = kFixedBgmEntries; i < bgmEntries.size(); ++i) {
            if (!IsTrackExcluded(bgmEntries[i])) {
                candidates.push_back(bgmEntries[i].number);
            }
        }
    }
    // With nothing to pick from, the answer is track 1 and the generator does not advance.
    if (candidates.empty()) {
        return 1;
    }
    const int32_t r = GetPurposeRandom(generator).Next();
    return candidates[static_cast<size_t>(r) % candidates.size()];
}

// Hands the online track back without storing it in chosenBgm or CurrentBgmSelection.
// PickRandomBgm may read bgmEntries, so the list is filled for the draw; it ends empty, and the
// panel needs BuildBgmList or Open before using it again.
int32_t CBgSelect::ResetLists()
{
    bgmEntries.clear();
    BuildBgmList();
    const int32_t track = PickRandomBgm(kOnlineMusicGenerator);
    bgmEntries.clear();
    return track;
}

void CBgSelect::FreeBgmList()
{
    bgmEntries.clear();
    BuildBgmList();
    chosenBgm = PickRandomBgm(10);
    bgmEntries.clear();
}

int32_t CBgSelect::DrawRandomBgm()
{
    bgmEntries.clear();
    BuildBgmList();
    for (size_t i = 0; i < bgmEntries.size(); ++i) {
        if (bgmEntries[i].number == 0) {
            bgmCursor = static_cast<int32_t>(i);
        }
    }
    chosenBgm = PickRandomBgm(10);
    randomChosen = 1;
    bgmEntries.clear();
    return chosenBgm;
}

// Settles the BGM at once, but the stage id follows only when Update ends the fade, so
// decidedStageId is to be read after result has become 1.
void CBgSelect::Decide()
{
    state = 5;
    stateFrames = 0;
    PlaySe(kSePanelDecide);
    ApplyBgmChoice();
}

void CBgSelect::TakeFlagsSnapshot()
{
    std::copy_n(SaveRecordStart(), kRecordSize, flagSnapshot.begin());
}

bool CBgSelect::IsTrackExcluded(const BgSelectBgmEntry& entry) const
{
    // Track numbers above 127 have no mark: they are never excluded.
    return entry.number >= 0 && entry.number < kMarkCount && SaveRecordStart()[kTrackMarks + entry.number] != 0;
}

bool CBgSelect::IsStageExcluded(int32_t stageId) const
{
    return stageId >= 0 && stageId < kMarkCount && SaveRecordStart()[kStageMarks + stageId] != 0;
}

int32_t CBgSelect::Wrap(int32_t index, int32_t step, int32_t count)
{
    if (count <= 0) {
        return -1;
    }
    // A C++ remainder keeps the sign of the dividend, hence the second step: from 0 back by 1 in a
    // list of 5 gives -1, then 4.
    return ((index + step) % count + count) % count;
}

void CBgSelect::Update()
{
    if (resourcesLoaded != 0) {
        animes_.Update();
    }
    ++stateFrames;
    // Both offsets run back to 0 by 0.25 a frame, so one step slides for four frames. This comes
    // before the input is read, so a new step keeps its full offset in the frame that makes it.
    for (float* scroll : {&stageScroll, &bgmScroll}) {
        if (*scroll > 0.0f) {
            *scroll = std::max(0.0f, *scroll - 0.25f);
        } else if (*scroll < 0.0f) {
            *scroll = std::min(0.0f, *scroll + 0.25f);
        }
    }
    if (timeLeft > 0) {
        --timeLeft;
    }
    switch (state) {
    case 2:
        alpha = stateFrames * 255 / kFadeFrames;
        if (stateFrames >= kFadeFrames) {
            alpha = 255;
            state = 3;
            stateFrames = 0;
        }
        break;
    case 3: {
        alpha = 255;
        IBgSelectLinks& links = GetBgSelectLinks();
        const int32_t mode = links.BattleMode();
        if (links.OnlinePlay() && (mode == 1 || mode == 2) && links.LocalSide() != 0) {
            FollowerStep();
        } else {
            LocalStep();
        }
        break;
    }
    case 5:
    case 6:
        alpha = 255 - stateFrames * 255 / kFadeFrames;
        if (stateFrames >= kFadeFrames) {
            // The outcome appears only when the fade-out is finished; a cancel leaves
            // decidedStageId as it was.
            result = 2;
            if (state == 5) {
                decidedStageId = stageEntries.empty() ? 0 : stageEntries[static_cast<size_t>(stageCursor)].stageId;
                result = 1;
            }
            alpha = 0;
            state = 0;
            stateFrames = 0;
        }
        break;
    default:
        break;
    }
    cursor.alpha = alpha;
    cursor.Update();
    for (const char* name : {"stsel_bg00", "stsel_bg01", "stsel_bg02", "cursor_mvL", "cursor_mvR", "bgm_cursor_mvU",
                             "bgm_cursor_mvD"}) {
        if (CPaniData_Anime* anime = GetAnime(name)) {
            anime->colour = static_cast<uint32_t>(alpha) << 24 | (anime->colour & 0xFFFFFFu);
        }
    }
    ++drawFrames;
}

// No time-out applies here: this side stays open until the peer's choice says decided.
void CBgSelect::FollowerStep()
{
    const BgSelectPeerChoice peer = GetBgSelectLinks().PeerChoice();
    // A received cursor outside the list is ignored.
    if (peer.bgmCursor >= 0 && peer.bgmCursor < static_cast<int32_t>(bgmEntries.size())) {
        bgmCursor = peer.bgmCursor;
    }
    const int32_t count = static_cast<int32_t>(stageEntries.size());
    if (count > 0 && stageEntries[static_cast<size_t>(stageCursor)].stageId != peer.stageId) {
        previousStageCursor = stageCursor;
        const int32_t start = stageCursor;
        int32_t steps = 0;
        int32_t direction = 1;
        // Always walks forward; the direction only says which way the carousel slides.
        do {
            stageCursor = Wrap(stageCursor, 1, count);
            ++steps;
            // With six entries, a stage two steps ahead slides forward, as 2 <= 3. One five steps
            // ahead slides back, since it is a single step the other way.
            direction = steps <= count / 2 ? 1 : -1;
        } while (stageCursor != start && stageEntries[static_cast<size_t>(stageCursor)].stageId != peer.stageId);
        if (stageCursor != start) {
            stageScroll = static_cast<float>(direction);
        }
    }
    if (peer.decided) {
        Decide();
    }
}

void CBgSelect::LocalStep()
{
    int32_t stageStep = 0;
    int32_t bgmStep = 0;
    bool decide = false;
    bool cancel = false;
    bool stageToggle = false;
    bool trackToggle = false;
    inputReady = GetInputLockLevel() <= 0 ? 1 : 0;
    if (inputReady != 0) {
        auto mapDirection = [&](int32_t direction) {
            if (bgmOnly == 0) {
                if (direction == 8) bgmStep = -1;
                if (direction == 2) bgmStep = 1;
                if (direction == 4) stageStep = -1;
                if (direction == 6) stageStep = 1;
            } else {
                if (direction == 4) bgmStep = -1;
                if (direction == 6) bgmStep = 1;
            }
        };
        // The injected values replace both pads for stepping, deciding and cancelling. They are
        // not cleared here, so one left set acts again on the next Update.
        if (inputMode == 1) {
            mapDirection(injectedDirection);
            decide = injectedDecide != 0;
            cancel = cancellable != 0 && injectedCancel != 0;
        } else {
            for (int p = 0; p < 2; ++p) {
                CPadState pad;
                pad.ReadPlayer(p, 0);
                if (DirectionByte(pad.Direction(), 1) != kNoDirectionEdge) {
                    mapDirection(DirectionByte(pad.Direction(), 0));
                }
                decide = decide || pad.IsConfirm(1);
                cancel = cancel || (cancellable != 0 && pad.IsCancelPressed());
            }
        }

        CPadState own;
        own.ReadPlayer(player, 0);
        uint8_t keys[16] = {};
        GetKeyboardBindings(keys, player);
        stageToggle = (own.Button(0) & kPadButtonPressed) != 0 || (keys[6] != 0 && plx::IsKeyboardKeyPressed(keys[6]));
        trackToggle = (own.Button(1) & kPadButtonPressed) != 0 || (keys[7] != 0 && plx::IsKeyboardKeyPressed(keys[7]));
        if (stageToggle || trackToggle) {
            // A mark button beats confirm and cancel pressed in the same frame. The time-out is
            // checked further down, so marking cannot hold it off.
            decide = cancel = false;
        }
        // Marks act on the entry under the cursor before this frame's step moves it. The random
        // stage and the three fixed BGM entries cannot be marked.
        if (stageToggle && stageStep == 0 && stageCursor != 0) {
            ToggleStageMark();
        }
        if (trackToggle && stageStep == 0 && bgmCursor >= kFixedBgmEntries) {
            ToggleTrackMark();
        }
    }

    ++nameScrollFrames;
    // The time-out decides even while a dialog holds the input.
    if (timeLeft == 0) {
        decide = true;
    }
    if (stageStep != 0 && !stageEntries.empty()) {
        previousStageCursor = stageCursor;
        stageCursor = Wrap(stageCursor, stageStep, static_cast<int32_t>(stageEntries.size()));
        stageScroll = static_cast<float>(stageStep);
        PlaySe(kSeCursor);
        PlayCursorAnime(false, stageStep);
    }
    if (bgmStep != 0 && !bgmEntries.empty()) {
        bgmCursor = Wrap(bgmCursor, bgmStep, static_cast<int32_t>(bgmEntries.size()));
        bgmScroll = static_cast<float>(bgmStep);
        PlaySe(kSeCursor);
        PlayCursorAnime(true, bgmStep);
        nameScrollFrames = 0;
    }
    if (decide) {
        Decide();
    } else if (cancel) {
        state = 6;
        stateFrames = 0;
        PlaySe(kSeCancel);
    }
    // While undecided, the choice goes out every frame unless the peer's channel is more than 25
    // percent full. The decision is sent regardless of the fill, because LocalStep no longer runs
    // once the state is 5 and could not send it later.
    if (GetBgSelectLinks().OnlinePlay() && (decide || GetBgSelectLinks().PeerChannelFill() <= 25)) {
        SendChoice(decide);
    }
}

void CBgSelect::ToggleStageMark()
{
    const int32_t id = stageEntries[static_cast<size_t>(stageCursor)].stageId;
    if (id < 0 || id >= kMarkCount) {
        return;
    }
    uint8_t* marks = SaveRecordStart() + kStageMarks;
    bool changed = false;
    if (marks[id] != 0) {
        marks[id] = 0;
        changed = true;
    } else {
        // The last stage still in the random pool keeps its place.
        const int32_t set = static_cast<int32_t>(std::count_if(marks + 1, marks + kMarkCount, [](uint8_t m) { return m != 0; }));
        // One entry is the random stage and one stage must stay unmarked. Ten entries are nine
        // stages: the eighth mark passes at 7 < 8, the ninth is refused at 8 < 8.
        if (set < static_cast<int32_t>(stageEntries.size()) - 2) {
            marks[id] = 1;
            changed = true;
        }
    }
    if (changed) {
        PlaySe(kSeCursor);
    }
}

void CBgSelect::ToggleTrackMark()
{
    const int32_t number = bgmEntries[static_cast<size_t>(bgmCursor)].number;
    // Track numbers outside 0-127 have no mark to toggle.
    if (number < 0 || number >= kMarkCount) {
        return;
    }
    uint8_t* marks = SaveRecordStart() + kTrackMarks;
    bool changed = false;
    if (marks[number] != 0) {
        marks[number] = 0;
        changed = true;
    } else {
        const int32_t set = static_cast<int32_t>(std::count_if(marks + 1, marks + kMarkCount, [](uint8_t m) { return m != 0; }));
        // The 4 is the three fixed entries plus one track that must stay. Thirteen entries are ten
        // tracks: the ninth mark passes at 8 < 9, the tenth is refused.
        if (set < static_cast<int32_t>(bgmEntries.size()) - 4) {
            marks[number] = 1;
            changed = true;
        }
    }
    if (changed) {
        PlaySe(kSeCursor);
    }
}

void CBgSelect::SendChoice(bool decided)
{
    const int32_t id = stageEntries.empty() ? 0 : stageEntries[static_cast<size_t>(stageCursor)].stageId;
    const auto message = MakeBgSelectMessage(id, bgmCursor, decided);
    GetBgSelectLinks().SendToPeer(message.data(), message.size());
}

void InstallStageMusicSelectionSources()
{
    LocalSelectionSources& s = GetLocalSelectionSources();
    s.stageFlag = [](int id) -> uint8_t { return id >= 0 && id < kMarkCount ? StageBgmRecord()[CBgSelect::kStageMarks + id] : 0; };
    s.musicFlag = [](int id) -> uint8_t { return id >= 0 && id < kMarkCount ? StageBgmRecord()[CBgSelect::kTrackMarks + id] : 0; };
    s.stageMusicIds = [] {
        CBgSelect& panel = GetBgSelect();
        if (panel.MasterBgmList().empty()) CBgSelect::LoadBgmList();
        std::vector<int32_t> ids;
        for (const BgSelectBgmEntry& entry : panel.MasterBgmList()) ids.push_back(entry.number);
        return ids;
    };
    // Unlike stageMusicIds this does not load the list, so every index is refused while the master
    // list is empty.
    s.isStageEntryAvailable = [](int index) { return index >= 0 && size_t(index) < GetBgSelect().MasterBgmList().size(); };
}
