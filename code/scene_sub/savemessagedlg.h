// The save flows' message windows shown as the scene's message dialog: the flows below decide what
// to ask, this dialog shows it and takes the pads' answer.
#pragma once

#include <cstdint>
#include <string>

#include "code/savedata/savemessagewindow.h"
#include "code/scene_sub/scenedlgbase.h"

class CSaveMessageDlg final : public CSaveMessageWindow {
public:
    void Open(SaveWindowKind kind, const std::string& text, bool placeCursor, int32_t inputSource,
              int32_t padBits) override;
    void Update() override;
    void Close() override;
    [[nodiscard]] int32_t State() const override;
    [[nodiscard]] int32_t Result() const override;
    void Draw(int32_t layer) override;

    CSceneMessageDlg dialog;
};

// Makes the save flows show their messages in scene dialogs: start-up calls it before the first
// flow runs.
void InstallSaveMessageDialogs();

// The scene dialog behind a save flow's window (the flows' windows are all scene dialogs once the
// dialogs are installed).
[[nodiscard]] CSceneMessageDlg& SceneDialogOf(CSaveMessageWindow& window);
// The dialog of the system save and load flow.
[[nodiscard]] CSceneMessageDlg& GetSaveLoadWindow();
