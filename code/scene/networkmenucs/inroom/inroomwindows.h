// The room's windows on the screens: the extra menu with its hold-to-open button, the training
// wait, the owner's request, the fighter entry and the message picker with the message log. The room protocol steps
// them through its screen hooks; the room screens, character select, versus, the battle and its
// result screen call the extra menu's input and draw steps.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/inroom/entrydialog.h"
#include "code/scene/networkmenucs/inroom/extramenu.h"
#include "code/scene/networkmenucs/inroom/memberprofile.h"
#include "code/scene/networkmenucs/inroom/messagepicker.h"
#include "code/scene/networkmenucs/inroom/ownerrequest.h"
#include "code/scene/networkmenucs/inroom/trainingwait.h"
#include "code/scene/networkmenucs/memberchatsequeue.h"
#include "code/scene_sub/netwidgets/netroominfowindow.h"

class CNetworkRoom;
struct RoomKeyPress;

struct CRoomInRoomWindows {
    // 0 nothing, 1 open requested, 2 close requested, 3 close everything.
    enum : int32_t { kMenuIdle = 0, kMenuOpen = 1, kMenuClose = 2, kMenuCloseAll = 3 };

    CPlayerMatchExtraMenu extraMenu;
    CPlayerMatchStartTrainingWait training;
    CPlayerMatchGrantOwnerRequest grantRequest;
    CPlayerMatchEntryDialog entry;
    CRoomMessageSelectWindow messagePicker;
    // A member's profile opened from the room screen's member window.
    CRoomMemberProfileDialog memberProfile;
    CRoomMessageLog messageLog;
    CNetworkRoomInfoWindow chatWindow;
    // The members' chat sounds: one slot per member row.
    CMemberChatSeQueue chatSounds;
    int32_t extraMenuState = kMenuIdle;
    int32_t holdCounter = 0;
    // 0 the main layer (button 8 opens), 1 the second (button 9).
    int32_t menuLayer = 0;
    // The extra menu's leave item was chosen and acted on: the in-room step leaves the room.
    uint8_t leaveChosen = 0;

    // The chat sound slots wait for requests from the start.
    CRoomInRoomWindows() { chatSounds.Init(); }
    void Reset();
};
CRoomInRoomWindows& GetRoomInRoomWindows();

// One frame of the hold that opens the menu: the counter starts on a press of this frame, grows
// while the button is held (at most `holdFrames`) and drops to 0 on release. True when it reached
// the hold frames (the counter then starts again at 0).
bool StepExtraMenuHold(int32_t& counter, uint8_t buttonState, int32_t holdFrames);

// The extra menu's per-frame input: opening by holding the button, closing by pressing it, the
// menu's own step and what its leave choice does. `watch` is set while the local member watches,
// `inBattle` while a battle runs under the menu.
void UpdateRoomExtraMenuInput(bool watch, bool menuAllowed, int32_t holdFrames, bool inBattle);
void CloseRoomExtraMenu();
// The extra menu draws above the after-battle screens and the online menu's own (1106, 1116).
void SetRoomExtraMenuLayers();
void DrawRoomExtraMenu();

// The in-room step's share: the training wait's start and end, the owner's request and the
// fighter entry.
void StepRoomInRoomWindows(CNetworkRoom& room);
// The chat log window's step: its movers and the chat sounds. The room screen scrolls it.
void StepRoomChatWindow();
// The room screens' draw of the windows above.
void DrawRoomInRoomWindows();
// The message picker: opened on the room screen, its choice sent to the room as message 101.
void OpenRoomMessagePicker();
void UpdateRoomMessagePicker(CNetworkRoom& room);
// A line of the room's log from a member's message 101 (category and row of the message table),
// stamped with the server time; the message's sound (the category's chat sound list) plays in the
// member's slot.
void AddRoomLogLine(const CNetworkRoom& room, uint16_t member, int32_t category, int32_t row);

// The log's line for a settings broadcast of the owner: the local member's name and the time.
void AddRoomSettingsChangedLine();
// A window of the room is over the screens: the extra menu, the message picker, the training
// wait, the owner's request, the shared network dialog or the menu screen. The room's keys, the
// training button and the log's scroll are read only while none is.
[[nodiscard]] bool IsRoomOverlayOpen();
// One frame of the member information window while it runs: true while it is up. Its panel
// closes once the member it shows has left the room's play order.
bool UpdateMemberInfoWindow();
// Every window of the room over the screens closes (the match starts).
void CloseRoomOverlays();
// What the local player pressed on the room screen this frame (nothing while a room window is
// open): the sit-out button, confirm, cancel and the two direction values.
void ReadRoomKeys(RoomKeyPress* out);
// Installs the room's screen hooks: the in-room windows, the room's keys and sounds, the battle
// sides and the select choices of a room battle.
void InstallInRoomWindowHooks();
