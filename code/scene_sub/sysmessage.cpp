/*
 * Drives two global dialogs. For system messages, ShowSystemMessage sets up the dialog from a
 * table row, and UpdateSystemMessageQueue steps it each frame and, once it has a result, either
 * opens a follow-up or ends the chain. For point gains, ShowPointGainNotice builds a text from the
 * pending points and the loaded prefix and suffix, with a built-in wording when these are not
 * loaded. Both open their dialog through OpenDialog, after the setup is complete.
 */
#include "code/scene_sub/sysmessage.h"

#include <cstdio>
#include <memory>

#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"

namespace {

struct KindRow {
    int32_t dialogKind;
    int32_t message;
    bool allPlayers;
};
// Kinds 0-10: dialog kind, message number and whether all four players answer.
constexpr KindRow kKinds[11] = {
    {1, 0, true}, {4, 2, false}, {4, 3, false}, {2, 4, true}, {4, 5, false}, {2, 6, true},
    {2, 1, true}, {2, 7, true},  {4, 8, true},  {4, 9, false}, {2, 10, true},
};
// "%CANCEL%" and the word for cancel.
constexpr const char* kCancelGuide = "%CANCEL%\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";

SystemMessageQueue g_queue;

// rows is built over the buffer held by text, so text must outlive it; members are destroyed in
// reverse order, which sees to that at exit.
struct PointGainNotice {
    FileBytes text;
    std::unique_ptr<CCsvRowList> rows;
    const char* prefix = nullptr;
    const char* suffix = nullptr;
    char message[256] = {};
    CSceneMessageDlg dialog;
};
PointGainNotice& Notice()
{
    static PointGainNotice notice;
    return notice;
}

void OpenDialog(CSceneMessageDlg& dialog)
{
    dialog.state = 1;
    dialog.frameCounter = 0;
    dialog.visible = 1;
    dialog.cursor.SetStyle(0);
}

}  // namespace

SystemMessageQueue& GetSystemMessageQueue()
{
    return g_queue;
}

CSceneMessageDlg& GetSystemMessageDialog()
{
    static CSceneMessageDlg dialog;
    return dialog;
}

void ShowSystemMessage(int32_t kind)
{
    // Kind 12 and anything out of range leave the current kind and the dialog as they are.
    if (kind < 0 || kind >= kSystemMessageNone) return;
    g_queue.currentKind = kind;
    CSceneMessageDlg& dialog = GetSystemMessageDialog();
    // Kind 11 has no row in the table, so it must leave before the lookup; it reopens the dialog
    // with whatever contents it already has.
    if (kind == 11) {
        OpenDialog(dialog);
        return;
    }
    const KindRow& row = kKinds[kind];
    dialog.Setup(row.dialogKind, 1);
    if (kind == 0) dialog.SelectItemById(1);
    if (kind == 2) dialog.SetKeyGuideText(kCancelGuide);
    // A message the list does not hold shows as an empty line.
    const std::size_t index = std::size_t(row.message);
    dialog.SetMessageText(index < g_queue.texts.size() ? g_queue.texts[index].c_str() : "", 0);
    // Either each of the four players gets an input option of their own, or a single call is made
    // with player -1.
    if (row.allPlayers) {
        for (int player = 0; player < 4; ++player) dialog.SetInputOption(0, player);
    } else {
        dialog.SetInputOption(0, -1);
    }
    OpenDialog(dialog);
}

void UpdateSystemMessageQueue()
{
    CSceneMessageDlg& dialog = GetSystemMessageDialog();
    dialog.Update();
    const int32_t kind = g_queue.currentKind;
    // A result of 0 means the dialog has no answer yet.
    if (kind < 0 || kind > 11 || dialog.result == 0) return;
    // The queue slot is emptied before the next kind is shown. If nothing was queued,
    // ShowSystemMessage returns at once and the current kind stays, so a kind queued later can
    // still be picked up while the result stands.
    const auto showQueued = [] {
        const int32_t next = g_queue.queuedKind;
        g_queue.queuedKind = kSystemMessageNone;
        ShowSystemMessage(next);
    };
    switch (kind) {
    case 0:
    case 8:
        // Result 2 leads from kind 0 to 1 and from kind 8 to 9; any other result ends the chain by
        // clearing busy.
        if (dialog.result == 2) ShowSystemMessage(kind == 0 ? 1 : 9);
        else g_queue.busy = 0;
        break;
    case 1: case 2: case 4: case 9:
        showQueued();
        break;
    case 3: case 5: case 6: case 7: case 10:
        g_queue.busy = 0;
        g_queue.currentKind = kSystemMessageNone;
        break;
    default:
        break;
    }
}

void DrawSystemMessage()
{
    CSceneMessageDlg& dialog = GetSystemMessageDialog();
    dialog.layer = 999;
    dialog.secondLayer = 999;
    dialog.Draw();
}

int32_t IsSystemMessageBusy()
{
    return g_queue.busy;
}

// The row list goes before the buffer it was built over, and the two text pointers are cleared
// with them so that none is left dangling.
void FreeIpPlusDialogText()
{
    PointGainNotice& n = Notice();
    n.rows.reset();
    n.text.reset();
    n.prefix = nullptr;
    n.suffix = nullptr;
}

bool LoadIpPlusDialogText()
{
    // Freeing first means that a failed read leaves no old texts behind, and the notice falls back
    // to its built-in wording.
    FreeIpPlusDialogText();
    auto file = ReadWholeFile("System/str_jp/IpPlusDialog.csv");
    if (!file) return false;
    PointGainNotice& n = Notice();
    n.text = std::move(file->data);
    n.rows = std::make_unique<CCsvRowList>(reinterpret_cast<char*>(n.text.get()), file->size);
    const char* prefix = n.rows->GetCell(0, 0);
    const char* suffix = n.rows->GetCell(0, 1);
    // A missing cell becomes an empty string, so after a successful load both pointers are
    // non-null and the loaded form is used.
    n.prefix = prefix ? prefix : "";
    n.suffix = suffix ? suffix : "";
    return true;
}


void ShowPointGainNotice()
{
    PointGainNotice& n = Notice();
    char number[32];
    FormatThousands(uint32_t(PendingPoints()), number, sizeof number);
    // Prefix, number and suffix beyond the 255 characters of the field are cut at its end.
    if (n.prefix && n.suffix) std::snprintf(n.message, sizeof n.message, "%s%s%s", n.prefix, number, n.suffix);
    else std::snprintf(n.message, sizeof n.message, "Gained %s.", number);
    // The points are cleared only after they have been formatted, so the next notice counts from
    // 0.
    PendingPoints() = 0;
    n.dialog.Setup(2, 1);
    n.dialog.AddLine(n.message, 0);
    // Sets the low four bits, one for each of four players, and keeps the others.
    n.dialog.playerMask |= 0xF;
    n.dialog.inputSource = 0;
    n.dialog.alphaMode = 1;
    OpenDialog(n.dialog);
}

CSceneMessageDlg& GetPointGainDialog()
{
    return Notice().dialog;
}

const char* GetPointGainMessage()
{
    return Notice().message;
}
