// Two global users of the message dialog: the system message queue, which shows a chain of system
// messages of fixed kinds one at a time (each kind with its choices and its follow-up), and the
// point-gain notice, which tells the player how many points were just gained.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CSceneMessageDlg;

constexpr int32_t kSystemMessageNone = 12;

struct SystemMessageQueue {
    int32_t busy = 0;
    int32_t currentKind = kSystemMessageNone;
    int32_t queuedKind = kSystemMessageNone;
    std::vector<std::string> texts;  // message i of the kinds' table
};
SystemMessageQueue& GetSystemMessageQueue();
CSceneMessageDlg& GetSystemMessageDialog();

// Shows a kind 0-11 (12: nothing).
void ShowSystemMessage(int32_t kind);
// Steps the dialog and applies the follow-up of the current kind once it has a result.
void UpdateSystemMessageQueue();
void DrawSystemMessage();
int32_t IsSystemMessageBusy();

// The notice texts of "System/str_jp/IpPlusDialog.csv": the text before the number (cell 0 of
// row 0) and after it (cell 0 of row 1). True when the file was read.
bool LoadIpPlusDialogText();
void FreeIpPlusDialogText();
// Points gained and not yet shown.
#include "code/playerresult/pointwallet.h"  // PendingPoints: the points gained since the last notice
// Formats the pending points into the notice, zeroes them and opens the notice.
void ShowPointGainNotice();
CSceneMessageDlg& GetPointGainDialog();
const char* GetPointGainMessage();
