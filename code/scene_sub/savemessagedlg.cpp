/*
 * Adapts the scene message dialog to the window interface the save flows talk to. Opening fills
 * and starts the dialog, and the flow then updates it each frame and polls its state and result.
 */
#include "code/scene_sub/savemessagedlg.h"

#include "code/savedata/saveloadflow.h"

void CSaveMessageDlg::Open(SaveWindowKind kind, const std::string& text, bool placeCursor, int32_t inputSource,
                           int32_t padBits)
{
    dialog.Setup(static_cast<int32_t>(kind), 0);
    dialog.SetMessageText(text.c_str(), 0);
    // Without a text the window still opens, with an empty line, so the flow ends.
    if (dialog.lines.Count() == 0) dialog.AddLine("", 0);
    if (kind != SaveWindowKind::kTextOnly) {
        // Id 1 is the refusing choice in dialog kinds 0 and 1, so a stray confirm declines.
        if (placeCursor) dialog.SelectItemById(1);
        for (int pad = 0; pad < 4; ++pad) {
            if (padBits & (1 << pad)) dialog.SetInputOption(inputSource, pad);
        }
    }
    dialog.Open();
}

void CSaveMessageDlg::Update() { dialog.Update(); }

void CSaveMessageDlg::Close() { dialog.Close(0); }

int32_t CSaveMessageDlg::State() const { return dialog.state; }

int32_t CSaveMessageDlg::Result() const { return dialog.result; }

void CSaveMessageDlg::Draw(int32_t layer)
{
    // While closing, visible is already 0 but textAlpha still fades, so both are tested.
    if (!dialog.visible && dialog.textAlpha == 0) return;
    dialog.layer = layer;
    dialog.secondLayer = layer;
    dialog.Draw();
}

void InstallSaveMessageDialogs()
{
    SetSaveMessageWindowMaker([]() -> std::unique_ptr<CSaveMessageWindow> { return std::make_unique<CSaveMessageDlg>(); });
}

CSceneMessageDlg& SceneDialogOf(CSaveMessageWindow& window)
{
    // The reference cast throws std::bad_cast for a window of another type.
    return dynamic_cast<CSaveMessageDlg&>(window).dialog;
}

CSceneMessageDlg& GetSaveLoadWindow() { return SceneDialogOf(GetSaveLoadMessageWindow()); }
