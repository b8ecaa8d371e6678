#include "code/scene/networkmenucs/inroom/inroomwindows.h"

#include "code/padinput/padinput.h"
#include "code/padinput/padscreenwords.h"
#include "code/padinput/padstate.h"
#include "code/scene/charaselect/charaselectchoices.h"
#include "code/scene/networkmenucs/playermatch/playermatchroomview.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/tables/netmessagetable.h"
#include "code/scene/networkmenucs/rtcdatetext.h"
#include "code/scene/roombattle/vsroomstart.h"
#include "code/scene_sub/netcommondialog.h"
#include "code/scene_sub/netwidgets/netplayerinfo.h"
#include "code/scene_sub/netwidgets/netresulteffect.h"
#include "code/scene_sub/pauseholdgauge.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "network/room/networkroom.h"
#include "network/room/sessionsequence.h"
#include "network/transport/netframe.h"
#include "platform/storefront/npaccount.h"
#include "platform/storefront/steam.h"
#include "platform/system/rtctick.h"

CRoomInRoomWindows& GetRoomInRoomWindows()
{
    static CRoomInRoomWindows windows;
    return windows;
}

namespace {

constexpr int kWinMenuButton = 8, kWinSecondLayerButton = 9;
constexpr uint8_t kWinButtonHeld = 1;
// The room screen's own button that starts the training wait with its question.
constexpr int kWinTrainingButton = 17;
// The room screen's sit-out toggle.
constexpr int kRoomSitOutButton = 1;
// Leaving the room from the extra menu ends the battle under it: the owner's and a member's code.
constexpr int32_t kWinEndCodeOwnerLeft = ProblemCode(NetworkProblem::kOwnerLeftRoom),
                  kWinEndCodeMemberLeft = ProblemCode(NetworkProblem::kMemberLeftRoom);
// The chat window's frame is built from the menu's main animations.
constexpr size_t kChatFrameAnimationSlot = 1;
// The row of "player_match.csv" a chat log line shows when it names no phrase.
constexpr int32_t kChatFixedTextRow = 52;

// A line into the room's logs, stamped with the server time: the message log keeps its text (none:
// no line there), the chat log the phrase it names, as a member's line when `member` is given and
// as the room's notice otherwise. The chat window highlights it and follows it when its view is at
// the bottom.
void LogRoomLine(const char* sender, const char* text, const uint64_t* member, int32_t list, int32_t number)
{
    CRtcTick now;
    now.SetServerTime();
    const RtcCalendar at = TimeToCalendar(now.utcSeconds);
    const ChatLogStamp stamp{at.year, at.month, at.day, at.hour, at.minute, at.second};
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    if (text != nullptr) w.messageLog.Add(sender, text, at.hour, at.minute);
    if (member != nullptr) GetChatLog().AddChat(stamp, *member, sender, list, number);
    else GetChatLog().AddNotice(stamp, sender, list, number);
    w.chatWindow.RestartHighlight();
    w.chatWindow.FollowNewest(GetChatLog().Count());
}

// The phrase a chat log line names, or the room's fixed text (also for a phrase the table lacks).
const char* ChatLinePhrase(const ChatLogLine& line)
{
    const NetworkMessageTable& table = GetNetworkMessageTable();
    const int32_t list = line.phraseList, number = line.phraseNumber;
    if (list >= 0 && list < table.categoryCount && number >= 0 && number < table.categories[size_t(list)].messageCount)
        return table.categories[size_t(list)].messages[size_t(number)].text;
    return GetNetworkMenuResourceData().texts.Table(NetworkTextTableId::PlayerMatch).Text(kChatFixedTextRow);
}

bool SubWindowBusy(const CRoomInRoomWindows& w)
{
    return w.extraMenu.HasSubWindow() || w.messagePicker.open != 0 || w.memberProfile.IsRunning();
}

// The extra menu offers in each context what the room says the screens offer.
void ApplyViewFlags(CPlayerMatchExtraMenu& menu, const CNetworkRoom& room)
{
    menu.ClearHiddenItems();
    const auto& flags = room.ViewFlags();
    for (int32_t slot = 0; slot < kExtraMenuSlots; ++slot)
        if (flags[size_t(slot)]) menu.HideItem(ExtraMenuItemOfSlot(slot));
}

void OpenExtraMenu(CNetworkRoom& room)
{
    ApplyViewFlags(GetRoomInRoomWindows().extraMenu, room);
    GetRoomInRoomWindows().extraMenu.Open(GetSceneState().sceneId);
}

}

void CRoomInRoomWindows::Reset()
{
    extraMenu.Reset();
    training.state = CPlayerMatchStartTrainingWait::kIdle;
    training.active = training.acknowledged = training.cancel = 0;
    grantRequest.Reset();
    entry.Clear();
    messagePicker.Reset();
    memberProfile.Reset();
    messageLog.Clear();
    GetChatLog().Clear();
    chatWindow.Reset();
    chatWindow.LoadFrame(&GetNetworkMenuResourceData().animations[kChatFrameAnimationSlot].data);
    chatSounds.Reset();
    chatSounds.Init();
    extraMenuState = kMenuIdle;
    holdCounter = 0;
    menuLayer = 0;
    leaveChosen = 0;
}

bool StepExtraMenuHold(int32_t& counter, uint8_t buttonState, int32_t holdFrames)
{
    if (counter == 0) {
        counter = (buttonState & kPadButtonPressed) != 0 ? 1 : 0;
    } else if ((buttonState & kWinButtonHeld) != 0) {
        counter = counter + 1 < holdFrames ? counter + 1 : holdFrames;
    } else {
        counter = 0;
    }
    if (counter == 0 || counter < holdFrames) return false;
    counter = 0;
    return true;
}

void UpdateRoomExtraMenuInput(bool watch, bool menuAllowed, int32_t holdFrames, bool inBattle)
{
    CNetworkRoom& room = GetNetworkRoom();
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    CPlayerMatchExtraMenu& menu = w.extraMenu;
    CPadState pad;
    const bool padOwnedElsewhere = room.Flags().inTraining && watch;
    if (!padOwnedElsewhere) ReadMenuPad(pad);
    const bool trainingInBattle = room.Flags().inTraining && inBattle;
    if (menuAllowed && GetInputLockLevel() == 0 && !SubWindowBusy(w) && !plx::Steam::IsOverlayActive()) {
        const uint8_t button = pad.Button(w.menuLayer == 1 ? kWinSecondLayerButton : kWinMenuButton);
        const int32_t direction = int32_t(pad.Direction() & 0xFF);
        const bool sideOnly = trainingInBattle && direction != 4 && direction != 6;
        if (menu.FadeState() == 0) {
            const bool grantBlocks = room.Flags().ownerGrantPending && (direction == 2 || direction == 8);
            if (!grantBlocks && !sideOnly && !trainingInBattle && StepExtraMenuHold(w.holdCounter, button, holdFrames))
                w.extraMenuState = CRoomInRoomWindows::kMenuOpen;
        } else if ((button & kPadButtonPressed) != 0 && !menu.HasSubWindow() && !sideOnly) {
            w.extraMenuState = CRoomInRoomWindows::kMenuClose;
        }
    }
    switch (w.extraMenuState) {
    case CRoomInRoomWindows::kMenuOpen:
        OpenExtraMenu(room);
        PlayDecideSe();
        break;
    case CRoomInRoomWindows::kMenuClose:
        menu.Close();
        PlayCancelSe();
        break;
    case CRoomInRoomWindows::kMenuCloseAll: menu.Reset(); break;
    default: break;
    }
    w.extraMenuState = CRoomInRoomWindows::kMenuIdle;
    if (menu.FadeState() != 0) menu.Update(room, w.training, GetSceneState().sceneId);
    // The pad layer and the screens under the menu leave their keys to it while it shows.
    RoomExtraMenuShown() = menu.FadeState() != 0 ? 1 : 0;
    // A menu that opens on a hold shows how far the hold has come (the local player is player 1 of
    // the online screens).
    if (holdFrames > 1) DrawPauseHoldGauge(0, w.holdCounter, holdFrames);
    if (menu.GetResult() != CPlayerMatchExtraMenu::kItemLeaveRoom) return;
    NetworkLayerStatus& status = GetNetworkLayerStatus();
    if (room.Flags().inTraining) {
        room.Flags().trainingLeave = 1;
        EndOnlineSession();
    } else if (!watch && status.battleEndCode == 0) {
        status.battleEndCode = room.IsOwner() ? kWinEndCodeOwnerLeft : kWinEndCodeMemberLeft;
        EndOnlineSession();
        w.leaveChosen = 1;
    }
    // The choice is acted on once.
    menu.Reset();
}

void CloseRoomExtraMenu()
{
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    w.holdCounter = 0;
    w.extraMenu.CloseAll();
    w.extraMenu.Reset();
    w.extraMenuState = CRoomInRoomWindows::kMenuIdle;
    w.menuLayer = 0;
    RoomExtraMenuShown() = 0;
}

void SetRoomExtraMenuLayers()
{
    GetRoomInRoomWindows().extraMenu.SetLayers(CPlayerMatchExtraMenu::kRaisedLayer, CPlayerMatchExtraMenu::kRaisedDialogLayer);
}

void DrawRoomExtraMenu()
{
    if (GetRoomInRoomWindows().extraMenu.FadeState() != 0) GetRoomInRoomWindows().extraMenu.Draw(GetNetworkRoom());
}

void StepRoomInRoomWindows(CNetworkRoom& room)
{
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    RoomMatchFlags& flags = room.Flags();
    // The room screen's training button asks first, then tells the owner.
    const bool questionOpen = room.AfterMatchPrompt() != RoomPrompt::kNone;
    if (!questionOpen && !IsRoomOverlayOpen() && room.MatchKind() != 2 && room.MatchKind() != 3 && !flags.inTraining &&
        (room.OpenFlags() & CNetworkRoom::kOpenNoOwnerView) == 0) {
        CPadState pad;
        ReadMenuPad(pad);
        if ((pad.Button(kWinTrainingButton) & kPadButtonPressed) != 0) {
            w.training.Start(CPlayerMatchStartTrainingWait::Kind::kAskFirst);
            PlayDecideSe();
        }
    }
    if (w.training.active && !w.training.Update(room)) {
        const bool acknowledged = w.training.acknowledged != 0;
        w.training.active = 0;
        w.training.state = CPlayerMatchStartTrainingWait::kIdle;
        const CRoomMatchOrder& order = room.Order();
        const bool readyPlayer = order.PlayerSlot(room.LocalIndex()) >= 0 && order.SlotReady(0) && order.SlotReady(1);
        if (!readyPlayer && acknowledged) {
            flags.inTraining = 1;
            // The extra menu's training (119), else the room screen's own (118).
            flags.trainingKind = w.training.kind == CPlayerMatchStartTrainingWait::Kind::kFromExtraMenu
                                     ? RoomTrainingKind::kFromExtraMenu
                                     : RoomTrainingKind::kWhileWaiting;
            room.SetTrainingViewFlags();
            room.SendToRoomHost(0);
        }
        flags.trainingRequested = 0;
    }
    if (flags.ownerGrantPending) {
        if (!w.grantRequest.active) w.grantRequest.Open(flags.ownerGrantMember);
        if (!w.grantRequest.Update(!plx::Steam::IsOverlayActive())) {
            w.grantRequest.Reset();
            flags.ownerGrantPending = 0;
            flags.ownerGrantMember = kNoRoomMember;
        }
    }
    // The entry watches from the room's entry on; a room battle's start ends it, and the next visit
    // of the room starts it again.
    if (w.entry.state == CPlayerMatchEntryDialog::kOff) w.entry.Reset();
    (void)w.entry.Update(room, w.extraMenu.FadeState() != 0 || plx::Steam::IsOverlayActive());
    StepRoomChatWindow();
    if (room.State() == RoomState::kInRoom) UpdateRoomMessagePicker(room);
    UpdateRoomExtraMenuInput(false, true, 1, false);
}

void OpenRoomMessagePicker()
{
    GetRoomInRoomWindows().messagePicker.Open();
}

void UpdateRoomMessagePicker(CNetworkRoom& room)
{
    CRoomMessageSelectWindow& picker = GetRoomInRoomWindows().messagePicker;
    if (!picker.open) return;
    picker.Update(room, GetNetworkMessageTable());
    int32_t category = 0, row = 0;
    if (picker.TakeResult(&category, &row) == 0) room.SendRoomLogEntry(uint32_t(category), uint32_t(row));
}

void AddRoomLogLine(const CNetworkRoom& room, uint16_t member, int32_t category, int32_t row)
{
    const NetworkMessageTable& table = GetNetworkMessageTable();
    if (member >= kRoomRows) return;
    const uint64_t account = room.Row(member).AccountId();
    // A peer's numbers pick a line of our own table: outside it the chat log shows the room's fixed
    // text, silently, and the message log takes no line.
    if (category < 0 || category >= table.categoryCount || row < 0 ||
        row >= table.categories[size_t(category)].messageCount) {
        LogRoomLine(room.Profile(member).name, nullptr, &account, -1, -1);
        return;
    }
    const NetworkMessageRecord& message = table.categories[size_t(category)].messages[size_t(row)];
    LogRoomLine(room.Profile(member).name, message.text, &account, category, row);
    if (message.sound != -1) GetRoomInRoomWindows().chatSounds.Request(member, category, message.sound);
}

void StepRoomChatWindow()
{
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    w.chatWindow.Update();
    w.chatSounds.Update();
}

void DrawRoomInRoomWindows()
{
    CRoomInRoomWindows& w = GetRoomInRoomWindows();
    w.training.Draw();
    w.grantRequest.Draw();
    w.entry.Draw();
    w.messagePicker.Draw(GetNetworkMessageTable());
    w.memberProfile.Draw();
    std::array<ChatLogLineView, CNetworkChatLog::kMaxLines> lines{};
    const CNetworkChatLog& log = GetChatLog();
    for (int32_t i = 0; i < log.Count(); ++i) {
        const ChatLogLine& line = log.Line(i);
        lines[size_t(i)] = {line.stamp.hour, line.stamp.minute, line.text, ChatLinePhrase(line)};
    }
    w.chatWindow.Draw(lines.data(), log.Count());
    DrawRoomExtraMenu();
}

void AddRoomSettingsChangedLine()
{
    // The line names the local member and the time the change arrived; the chat log shows it with
    // the room's fixed text.
    CRtcTick now;
    now.SetServerTime();
    LogRoomLine(GetOwnPersonaName().c_str(), FormatRtcDateText(now.utcSeconds).c_str(), nullptr, -1, -1);
}

bool IsRoomOverlayOpen()
{
    const CRoomInRoomWindows& w = GetRoomInRoomWindows();
    const RoomScreenHooks& hooks = GetRoomScreenHooks();
    return w.extraMenu.FadeState() != 0 || w.messagePicker.open || w.training.active || w.grantRequest.active ||
           IsNetworkDialogActive() || (hooks.menuScreenShowing && hooks.menuScreenShowing());
}

bool UpdateMemberInfoWindow()
{
    CRoomMemberProfileDialog& window = GetRoomInRoomWindows().memberProfile;
    if (!window.IsRunning()) return false;
    if (!window.Update()) return false;
    if (window.PanelOpen() && !window.overlayOpen && !GetNetworkRoom().IsAccountInPlayOrder(window.account.id)) window.Reset();
    return true;
}

void CloseRoomOverlays()
{
    CloseRoomExtraMenu();
    GetRoomInRoomWindows().messagePicker.Reset();
    GetRoomInRoomWindows().memberProfile.Reset();
    GetRoomInRoomWindows().entry.Clear();
}

void ReadRoomKeys(RoomKeyPress* out)
{
    // A window of the room over the screen takes the pad while it is open.
    if (IsRoomOverlayOpen()) return;
    CPadState pad;
    ReadMenuPad(pad);
    out->sitOut = (pad.Button(kRoomSitOutButton) & kPadButtonPressed) != 0;
    out->confirm = pad.IsConfirm(1);
    out->cancel = pad.IsCancelPressed();
    out->direction = {DirectionByte(pad.Direction(), 0), DirectionByte(pad.Direction(), 1)};
}

void InstallInRoomWindowHooks()
{
    RoomScreenHooks& hooks = GetRoomScreenHooks();
    hooks.playMenuSound = [](int32_t id) { CSoundEffect_Manager::Play("normal_se", id); };
    hooks.readRoomKeys = &ReadRoomKeys;
    hooks.adjustMenuNumber = [](int32_t entered) { AdjustMenuNumberSetting(entered, entered != kNoDirectionEdge); };
    hooks.addSettingsChangedLine = &AddRoomSettingsChangedLine;
    hooks.addRoomLogLine = &AddRoomLogLine;
    hooks.stepInRoomWindows = &StepRoomInRoomWindows;
    hooks.trainingWaitActive = [] { return GetRoomInRoomWindows().training.active != 0; };
    hooks.closeRoomOverlays = &CloseRoomOverlays;
    hooks.setBattleSides = &SetRoomBattleSides;
    hooks.inOnlineMenuScene = [] { return GetSceneState().sceneId == kSceneOnlineMenu; };
    hooks.copySelectToBattle = [](const RoomBattleChoices& choices) { CharaSelectChoices() = choices; };
    hooks.roomViewRuleValue = [] { return GetRoomViewRule().value; };
    hooks.setRoomViewRuleValue = &SetRoomViewRuleValue;
    // A new pairing after a rotation plays the seats' win and lose marks from their start again.
    hooks.restartPlayerPanels = &RestartNetworkResultEffects;
}
