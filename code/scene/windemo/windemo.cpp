/*
 * Plays the winner's quote after a battle: it picks and loads the quote, reveals it at the pace of
 * a script, starts its voice and decides when the demo ends. CWinDemoStep drives this through
 * Begin, Frame once per frame and Finish. Begin starts a loader thread that fills the one shared
 * CScene_WinDemo; when the thread is done, Frame takes over its textures, builds the quote's
 * texture and runs Update before Render. The loader owns the card and icon textures and the demo
 * only borrows them, so the loader has to outlive their use.
 */
#include "code/scene/windemo/windemo.h"

#include <algorithm>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/winnervoice.h"
#include "code/playerresult/charrecords.h"
#include "code/playerresult/playerresult.h"
#include "code/scene/charaselect/playerplate.h"
#include "code/savedata/systemsavedata.h"
#include "code/padinput/padstate.h"
#include "code/sqfunccpp/scenestatus.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kDemoTable = "Scene_WinDemoFunc";
constexpr const char* kDemoScript = "./grpdat/Winner/winner_demo.txt";
constexpr const char* kObserveScript = "./grpdat/Winner/winner_demo_observe.txt";
constexpr int32_t kSeenWinners = 28;

// The gallery's seen-quote bit field: eight bytes (64 quotes) per character 0-27. Kept here until
// the player record holds it.
std::array<uint8_t, kSeenWinners * 8>& SeenBits()
{
    static std::array<uint8_t, kSeenWinners * 8> bits{};
    return bits;
}

bool IsRoomSpectator(const CSceneWinDemo_St& s) { return s.NetworkWinDemoType == WinDemoNetworkType::RoomSpectator; }

}  // namespace

// Kinds 0, 3 and 4 have a voice file per quote, while kinds 1 and 2 use one file whatever the
// index: kind 3 with index 2 gives number 1502, kind 1 gives 1100. A negative index or a null name
// gives an empty path, which LoadWinDemo takes as no voice to open.
std::string WinQuoteVoicePath(int32_t voiceKind, int32_t index, const char* shortName)
{
    if (index < 0 || !shortName) return {};
    int32_t number = 1000;
    switch (voiceKind) {
    case 0: number = index + 1000; break;
    case 1: number = 1100; break;
    case 2: number = 1200; break;
    case 3: number = index + 1500; break;
    case 4: number = index + 1600; break;
    default: break;
    }
    char path[256];
    return FormatWinnerVoiceFile(shortName, number, path, sizeof path);
}

// Quotes 0-63 go to both the bit field and the system save, 64-127 to the save alone, higher ones
// nowhere. Winner 3 with index 13 sets bit 5 of byte 25 (3 * 8 + 13 / 8).
void MarkWinQuoteSeen(int32_t winner, int32_t index)
{
    // Only the characters the byte table has rows for; the bit field is sized the same.
    if (winner < 0 || winner >= kSeenWinners || index < 0) return;
    if (index < 64) SeenBits()[size_t(winner * 8 + index / 8)] |= uint8_t(1u << (index % 8));
    if (index <= 127) GetSystemSaveData().SetWinDemoFlag(winner, uint32_t(index));
}

bool IsWinQuoteSeenBit(int32_t winner, int32_t index)
{
    if (winner < 0 || winner >= kSeenWinners || index < 0 || index >= 64) return false;
    return (SeenBits()[size_t(winner * 8 + index / 8)] >> (index % 8) & 1) != 0;
}

// ---- the demo -----------------------------------------------------------------------------------

CScene_WinDemo::CScene_WinDemo() = default;

CScene_WinDemo::~CScene_WinDemo() { Release(); }

CScene_WinDemo& GetSceneWinDemo()
{
    static CScene_WinDemo demo;
    return demo;
}

// Leaves the message flags, the voice and the borrowed textures alone; ClearMessageFlags, Finalize
// and CWinDemoStep::Finish deal with those.
void CScene_WinDemo::Release()
{
    message.Reset();
    quote.Reset();
    table.reset();
    script.Unload();
    messageIndex = -1;
    result = WinMessageResult{};
}

void CScene_WinDemo::ClearMessageFlags()
{
    messageEnd = messageComplete = 0;
    revealed = 0;
    voiceStarted = 0;
}

// The script's answer is used as a count, not just a flag: 0 means the quote has not started, and
// a larger value is how many character cells to reveal.
int32_t CScene_WinDemo::IsMessageStart() { return script.CallTableFunctionInt(kDemoTable, "IsMessageStart"); }

// Setting messageComplete stops Update from moving revealed along with the script, so the full
// count set here is not overwritten by a smaller one.
void CScene_WinDemo::RequestMessageEnd(bool revealAll)
{
    messageEnd = messageComplete = 1;
    if (revealAll) revealed = quote.texture().GetCharCellCount();
    voice.Reset();
}

// Turns the seed into a quote index by voice kind: 3 and 4 use the seed itself as the index, 1 and
// 2 give 0, and 0 draws from the winner and loser table, or gives 0 when a character or the table
// is missing.
int32_t CScene_WinDemo::WinDemoLot(int32_t seed)
{
    const CSceneWinDemo_St& s = GetSceneWinDemoStatus();
    if (voiceKind == 3 || voiceKind == 4) return seed;
    if (voiceKind != 0 || s.WinnerNum < 0 || s.LoserNum < 0 || !table) return 0;
    return table->Lot(s.WinnerNum, s.LoserNum, seed);
}

int CScene_WinDemo::LoadWinMessage()
{
    CSceneWinDemo_St& s = GetSceneWinDemoStatus();
    if (s.WinnerNum < 0) return 0;
    if (s.Winner.empty()) s.Winner = "chr000";
    char path[512];
    std::snprintf(path, sizeof path, "./BattleRes/win_mes/script/%s/winmes.txt", s.Winner.c_str());
    messagePath = path;
    std::printf("\n >>>> Loading WinMes < %s >", path);
    int32_t index = s.LotSeed;
    // With forcedMessage set, LotSeed is already the index of the wanted quote and no lot is
    // drawn.
    if (!forcedMessage) index = WinDemoLot(index);
    int32_t kind = voiceKind >= 1 && voiceKind <= 4 ? voiceKind : 0;
    int32_t found = 0;
    int read = ReadWinMessageText(message, path, kind, index, result, found);
    // The file may be readable and still lack a quote of this kind; the block below then falls
    // back to an ordinary quote of kind 0.
    if (read != 0 && !found && kind != 0) {
        // This must precede the lot, which reads voiceKind: kind 3 or 4 would hand back the -1 as
        // the index. LoadWinDemo also reads it afterwards to mark the quote and name its voice
        // file.
        voiceKind = 0;
        index = WinDemoLot(-1);
        read = ReadWinMessageText(message, path, 0, index, result, found);
    }
    int got = read != 0 && found;
    // Only a file the text reader could not read at all is tried as a script; one that was read
    // without a matching quote returns 0 straight away.
    if (read == 0) {
        got = ReadWinMessageScript(message, GetBattleScriptVM(), path, index, result) > 0 && !message.lines.empty();
        if (!got) {
            std::printf("\n >>>> \xE5\x8B\x9D\xE5\x88\xA9\xE3\x83\xA1\xE3\x83\x83\xE3\x82\xBB\xE3\x83\xBC"
                        "\xE3\x82\xB8 Load Error !!!!! -> %s", path);
            LogDataError("LoadWinMessage", __LINE__, "no win quote could be read from %s", path);
        }
    }
    messageIndex = index;
    s.WinnerNumType = result[1];
    s.WinnerNumTypeSub0 = result[2];
    s.WinnerNumTypeSub1 = result[3];
    s.WinnerNumTypeSub2 = result[4];
    s.WinnerSwitchFrame0 = result[6];
    s.WinnerSwitchFrame1 = result[7];
    s.WinnerSwitchFrame2 = result[8];
    return got;
}

int CScene_WinDemo::LoadWinDemo(int32_t withScript)
{
    Release();
    // Set before LoadWinMessage, which chooses the quote by it and may change it to 0.
    voiceKind = galleryPreview ? galleryVoiceKind : requestedVoiceKind;
    if (!table) {
        table = std::make_unique<CWinMessageTableCSV>();
        table->Load(0, kWinMesTablePath);
    }
    // The layout defaults and the picture-glyph height of the current talk configuration.
    if (LoadWinDemoLayout()) {
        quote.LoadCgImageFont(WinDemoLayout().cgFontHeight);
        quote.LoadLineCg();
    }
    const int got = LoadWinMessage();
    StopBgm();
    const CSceneWinDemo_St& s = GetSceneWinDemoStatus();
    if (s.WinnerNum >= 0) {
        // voiceKind is the kind actually loaded, so a quote reached by the fallback to kind 0 is
        // marked as well.
        if (voiceKind == 0) MarkWinQuoteSeen(s.WinnerNum, messageIndex);
        if (withScript == 1) {
            OpenBgmStream(kWinDemoBgm);
            char shortName[64] = {};
            CopyCharaShortName(uint32_t(s.WinnerNum), shortName);
            const std::string voicePath = WinQuoteVoicePath(voiceKind, messageIndex, shortName);
            if (!voicePath.empty()) voice.Open(voicePath.c_str());
            script.Unload();
            const char* file = IsRoomSpectator(s) ? kObserveScript : kDemoScript;
            if (script.Load(GetBattleScriptVM(), file, "Scene_WinDemo")) script.CallTableFunction(kDemoTable, "Initialize");
        }
    }
    // The forced choice holds for one load; the next one draws a lot again unless it is set anew.
    forcedMessage = 0;
    return got;
}

void CScene_WinDemo::BuildWinQuoteTexture()
{
    // The cut to ten lines is made on a copy, so message keeps the whole quote.
    CWinMessageScript layout = message;
    if (layout.lines.size() > 10) layout.lines.resize(10);
    quote.RenderWinMessage(layout);
}

// The script moves first, then its count drives the text: with 40 cells and a count of 12, 12 are
// revealed, and from 40 on the script is told that the message has ended.
void CScene_WinDemo::Update()
{
    // Online, the players' info lines follow their profiles while the demo shows their cards.
    for (int32_t side = 0; side < 2; ++side) GetSidePlayerResult(side).RefreshOnlineInfoLines();
    script.CallTableFunction(kDemoTable, "Update");
    const int32_t start = IsMessageStart();
    const int32_t cells = quote.texture().GetCharCellCount();
    if (start >= cells) script.CallTableFunction(kDemoTable, "SetMessageEnd");
    if (!messageComplete) revealed = start;
    if (messageEnd && start > 0) revealed = cells;
    // A room spectator's demo stops here, so its voice is never started from this method.
    if (IsRoomSpectator(GetSceneWinDemoStatus())) return;
    // The request is repeated each frame until it succeeds, and voiceStarted then keeps the voice
    // from being started twice.
    if (!voiceStarted && start != 0 && voice.RequestStart()) voiceStarted = 1;
    voice.Poll();
}

std::string PlateIconPath(int32_t chara)
{
    char path[64];
    std::snprintf(path, sizeof path, "./grpdat/sys_card/plate_icon%03d", chara);
    return path;
}

void CScene_WinDemo::Render()
{
    script.CallTableFunction(kDemoTable, "Render");
    const CSceneWinDemo_St& s = GetSceneWinDemoStatus();
    if (!IsRoomSpectator(s)) quote.Draw(revealed);
    // Only mode 1 shows the record panels: a replay, or a negative Stage, and neither with
    // onlineKind 1 or 2, which are tested first.
    int32_t mode = 0;
    if (onlineKind == 1) mode = 3;
    else if (onlineKind == 2) mode = 4;
    else if (replayPlayback) mode = 1;
    else mode = s.Stage < 0 ? 1 : (s.ModeCode == 2 ? 2 : 0);
    if (mode != 1 || s.Player < 0 || s.Player > 1) return;
    // The two record panels slide in as the quote starts; the winner's frame bar shows its top row.
    WinDemoRecordPanel panel;
    panel.winnerSide = s.Player;
    panel.frames = IsMessageStart();
    // The after-battle scene put each side's character on the plates' panels.
    for (int32_t side = 0; side < 2; ++side) panel.charas[size_t(side)] = PanelChara(side);
    panel.frameBar = sideStrip;
    panel.panel = cardFrame;
    panel.portraits = plateIcons;
    DrawWinDemoRecordPanel(panel);
}

void CScene_WinDemo::Finalize(int32_t stopMusic)
{
    table.reset();
    // Has to run before Release, which unloads the script.
    script.CallTableFunction(kDemoTable, "Finalize");
    Release();
    voice.Reset();
    if (stopMusic == 1) StopBgm();
}

// ---- loader -------------------------------------------------------------------------------------

CWinDemoResourceThread::~CWinDemoResourceThread()
{
    // Run writes these pointers on its own thread, so it must be over before they are released.
    Join();
    for (D3DTEX_ST** t : {&cardFrame, &sideStrip, &resultTexture, &plateIcons[0], &plateIcons[1]}) {
        if (*t) ReleaseTexture(*t);
        *t = nullptr;
    }
}

int CWinDemoResourceThread::Run()
{
    // A plate that shows a character looks its icon up again.
    plateCharas = load_.plateCharas;
    for (size_t i = 0; i < plateIcons.size(); ++i) {
        if (plateCharas[i] < 0) continue;
        if (plateIcons[i] != nullptr) ReleaseTexture(plateIcons[i]);
        plateIcons[i] = LoadTextureFile(PlateIconPath(plateCharas[i]).c_str());
    }
    // A counter already at kNoResultsCounter means there is no demo to show, and only the result
    // texture is loaded.
    if (load_.resultCounter < kNoResultsCounter) {
        cardFrame = LoadTextureFile("./grpdat/sys_card/sys_player00");
        sideStrip = LoadTextureFile("./grpdat/Winner/winner_side00");
        // Kinds 3 and 4 load the quote without music, voice or script.
        const bool still = load_.winDemoKind == 3 || load_.winDemoKind == 4;
        GetSceneWinDemo().LoadWinDemo(still ? 0 : 1);
    }
    resultTexture = LoadTextureFile("grpdat/Winner/result_mes00");
    SetResult(1);
    return 1;
}

// ---- end test and step --------------------------------------------------------------------------

int32_t WinDemoEndTest(int32_t skipAllowed, int32_t ended, int32_t, const WIN_DEMO_END_CONTEXT& c)
{
    // These two ends apply even when a press is not allowed to skip: the counter ends the demo at
    // 121, and kinds 3 and 4 end on their first test.
    if (c.resultCounter > 120) ended = 1;
    if (c.winDemoKind == 3 || c.winDemoKind == 4) ended = 1;
    if (!skipAllowed) return ended;
    // A press ends the demo; it never takes back an end already decided above.
    const bool anyAssigned = c.replayPlayback || c.eventMode || c.versusWithoutChallenger;
    if (anyAssigned ? IsAnyAssignedPadButtonPressed() : IsAnyPlayerButtonPressed()) ended = 1;
    if (c.galleryPreview) {
        CPadState merged;
        merged.ReadAll();
        if (merged.Test(0xFFFu, 1)) ended = 1;
    }
    return ended;
}

// Finish returns the state to 0, so a step that was already finished is not finalized again; the 0
// passed here leaves the music playing.
CWinDemoStep::~CWinDemoStep()
{
    if (state_ != 0) Finish(0);
}

void CWinDemoStep::Begin(const WIN_DEMO_LOAD& load, const WIN_DEMO_END_CONTEXT& context)
{
    context_ = context;
    context_.resultCounter = load.resultCounter;
    demoFrames_ = stepFrames_ = 0;
    // Loading does not clear these flags. Left over from the last demo, messageComplete would keep
    // the new quote from being revealed.
    GetSceneWinDemo().ClearMessageFlags();
    loader_ = std::make_unique<CWinDemoResourceThread>(load);
    // State 1 is loading, 2 running, 3 ended and 0 idle. If Start returns false, the step goes
    // straight to 2 and Loading's hand-over does not take place.
    state_ = loader_->Start() ? 1 : 2;
}

void CWinDemoStep::BeginWithoutLoading(const WIN_DEMO_END_CONTEXT& context)
{
    context_ = context;
    demoFrames_ = stepFrames_ = 0;
    GetSceneWinDemo().ClearMessageFlags();
    loader_.reset();
    state_ = 2;
}

bool CWinDemoStep::Loading()
{
    if (state_ != 1) return false;
    if (loader_->IsRunning()) return true;
    loader_->Join();
    CScene_WinDemo& demo = GetSceneWinDemo();
    demo.cardFrame = loader_->cardFrame;
    demo.sideStrip = loader_->sideStrip;
    demo.plateIcons = loader_->plateIcons;
    // Waits for the Join above because the loader's thread fills message and the fonts.
    demo.BuildWinQuoteTexture();
    state_ = 2;
    return false;
}

int32_t CWinDemoStep::Frame()
{
    if (Loading()) return 0;
    // After the end, each further call keeps returning 2 until Finish; an idle step returns 0, as
    // a loading one does.
    if (state_ != 2) return state_ == 3 ? 2 : 0;
    CScene_WinDemo& demo = GetSceneWinDemo();
    ++stepFrames_;
    // The end test's inputs: a press may end only the scripted demo (kind 0) once its script ran
    // long enough; the opening lasts 240 frames; a draw ends the demo at once.
    int32_t skipAllowed = context_.winDemoKind == 0 ? 1 : 0;
    int32_t ended = 0;
    // At 1 the results counter may run. With a winner in kind 0 that begins at step frame 241;
    // otherwise it is so from the first frame.
    int32_t opening = 1;
    if (context_.winDemoKind == 0) {
        if (context_.noWinner) {
            ended = 1;
        } else {
            if (demo.script.IsLoaded()) {
                ++demoFrames_;
                demo.Update();
            } else {
                skipAllowed = 0;
            }
            demo.Render();
            opening = stepFrames_ > 240 ? 1 : 0;
        }
    }
    const int32_t leastFrames = context_.challengerReturn ? 120 : context_.versusPlay ? 30 : 90;
    // demoFrames_ counts only frames with a loaded script, so in the 90-frame case a press is
    // first accepted on the 90th of them.
    if (demoFrames_ < leastFrames) skipAllowed = 0;
    // After the opening, the results counter runs while the quote's voice is neither loading nor
    // playing; above 120 the demo ends by itself.
    if (!demo.voice.IsActive() && opening) context_.resultCounter = std::min(context_.resultCounter + 1, kNoResultsCounter);
    if (WinDemoEndTest(skipAllowed, ended, opening, context_)) {
        state_ = 3;
        demo.RequestMessageEnd(true);
        return 2;
    }
    return 1;
}

void CWinDemoStep::Finish(int32_t stopMusic)
{
    CScene_WinDemo& demo = GetSceneWinDemo();
    // The loader's thread writes into the same demo object that Finalize clears, so it has to stop
    // first.
    if (loader_) loader_->Join();
    demo.Finalize(stopMusic);
    // Dropped before the loader is destroyed, since its destructor releases these textures and the
    // demo would be left with dangling pointers.
    demo.cardFrame = demo.sideStrip = nullptr;
    demo.plateIcons = {};
    loader_.reset();
    state_ = 0;
}
