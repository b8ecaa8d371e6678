// Runs the launcher the way a player does: once its dialog is on the screen, the player opens the
// view settings, checks the debug words there and presses OK, then picks the screen mode given as
// the argument (0 full screen, 1 window, 2 full-screen window) and the first resolution on the main
// page and presses OK. Prints each dialog's caption on stderr; exits with the launcher's status.
#include <cstdio>
#include <cstdlib>

#include "code/main/launcher.h"
#include "code/sceneproc/system/debugview.h"

namespace {

int32_t g_chosenMode = 1;

void PickModeAndAccept(CDlgWindow* dialog)
{
    std::fprintf(stderr, "caption %s\n", dialog->GetCaption().c_str());
    if (dialog->FindControl(CDebugViewSetDlg::kClearConsoleBox) != nullptr) {
        dialog->Click(1025);  // debug words
        dialog->Click(IDOK);
        return;
    }
    dialog->Click(1090);  // view settings
    CDlgWindow* mainPage = GetLauncherPages()[0].window;
    if (mainPage != nullptr) {
        mainPage->Click(1002 + g_chosenMode);
        mainPage->SetCurSel(1001, 0);  // the first of the display's own modes
    }
    dialog->Click(IDOK);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) g_chosenMode = std::atoi(argv[1]);
    SetDialogShownHook(PickModeAndAccept);
    return RunLauncher();
}
