/*
 * Steps the rank match's menus, searching notice and result list through one state machine: Open
 * picks the first state from the entry kind, and Update and Draw touch just the parts of the
 * current state. The root menu and the setting menu hand control to each other: a chosen way
 * brings the setting menu to the front, and a cancel there gives the input back. A start in front
 * changes no state, so the owner has to poll IsStarted. Closing waits for both menus before the
 * process reports itself finished.
 */
#include "code/scene/networkmenucs/matching/networkrankmatchprocess.h"

#include "code/scene/networkmenucs/matching/matchconditions.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "network/profile/networkprofile.h"

namespace {

// The notice's fade-out is drawn over every menu layer.
constexpr int32_t kNoticeFadeLayer = 1000;

}  // namespace

void CNetworkRankMatchNotice::Reset()
{
    state = kIdle;
    closeFlag = secondCloseFlag = 0;
    window.Reset();
}

void CNetworkRankMatchNotice::Open()
{
    // Clearing both flags here keeps a request left from an earlier notice from ending the new one
    // as soon as it is shown.
    Reset();
    window.Open();
    state = kOpening;
}

void CNetworkRankMatchNotice::Update()
{
    window.Update();
    switch (state) {
    case kOpening:
        // Nothing clears the flags while the window opens, so a request made early is kept and
        // taken on the first update after this one.
        if (window.state == CNetworkNoticeWindow::kShown) state = kShown;
        return;
    case kShown:
        // The requests are taken once the notice is shown; a proceed wins over a return.
        if (secondCloseFlag != 0) {
            window.FadeOut();
            state = kFadingOut;
        } else if (closeFlag != 0) {
            window.Close();
            state = kClosing;
        }
        return;
    case kClosing:
        if (window.IsGone()) state = kClosed;
        return;
    case kFadingOut:
        if (window.IsGone()) state = kFadedOut;
        return;
    default: return;
    }
}

void CNetworkRankMatchProcess::Reset()
{
    mode = -1;
    result = 0;
    state = kIdle;
    searchFlag = finished = 0;
    exitCode = 0;
    menu.Reset();
    root.Reset();
    notice.Reset();
    resultList.Reset();
    found.Reset();
    bgmLoader.Reset();
}

void CNetworkRankMatchProcess::Open(int32_t setMode, int32_t entryKind, CNetworkMenuHelpBar* bar,
                                    CNetworkMyCharacterPanel* characterPanel)
{
    if (entryKind < kEntrySettingMenu || entryKind > kEntryResultList) return;
    menu.Reset();
    root.Reset();
    notice.Reset();
    mode = setMode;
    helpBar = bar;
    panel = characterPanel;
    result = 0;
    finished = searchFlag = 0;
    exitCode = 0;
    switch (entryKind) {
    case kEntrySettingMenu:
        OpenSettingMenu(false);
        state = kSettingMenu;
        return;
    case kEntryRootMenu:
        if (GetNetworkMenuMusicWords().slot != 0) {
            bgmLoader.Start();
            state = kLoadingMusic;
            return;
        }
        OpenRootMenu(false);
        return;
    case kEntrySearchingNotice:
        notice.Open();
        searchFlag = 1;
        state = kSearchingNotice;
        return;
    default:
        found.Attach(nullptr);
        resultList.StartWithEntries(&found.List(), helpBar, panel);
        state = kResultList;
        return;
    }
}

void CNetworkRankMatchProcess::OpenSettingMenu(bool reopen)
{
    // Only mode 1 passes 1 to the menu; every other mode, the reset value -1 included, passes 0.
    menu.Open(mode == 1 ? 1 : 0, OwnClassValue(GetLocalProfile()), reopen);
}

void CNetworkRankMatchProcess::OpenRootMenu(bool back)
{
    if (back) {
        // The setting menu stays behind with its rows greyed (its options already stored); the
        // root menu's input comes back with every way selectable.
        menu.list.SetItemsLocked(true);
        OpenSettingMenu(true);
        root.LockAllBut(-1);
        root.Open(true);
    } else {
        root.Open(false);
        OpenSettingMenu(false);
    }
    state = kRootMenu;
}

void CNetworkRankMatchProcess::RequestClose()
{
    // A call from any other state does nothing. From kSettingMenu the root menu may not have been
    // opened yet; its Close then leaves it idle, which kClosing accepts as done.
    if (state != kRootMenu && state != kSettingInFront && state != kSettingMenu) return;
    root.Close();
    menu.RequestClose();
    state = kClosing;
}

void CNetworkRankMatchProcess::Finish()
{
    // The result is 0 on every path that ends here; a cancel in the root menu can still be told
    // apart by exitCode 4.
    finished = 1;
    result = 0;
    state = kFinished;
}

void CNetworkRankMatchProcess::StepRootMenu()
{
    // The root menu takes input once both menus are shown.
    if (root.state == CNetworkRankMatchRootMenu::kShown && menu.state == CNetworkConfigMenu::kOpen) root.StartInput();
    // The check above runs before these updates, so a root menu that becomes shown in this frame
    // gets its input in the next one at the earliest.
    root.Update();
    menu.Update();
    if (root.state != CNetworkRankMatchRootMenu::kDecided) return;
    // A cancel has to be handled before the lock below: its result 4 would become entry 3, which
    // no way has, and all three would be greyed. A chosen result 2 becomes entry 1 and leaves the
    // middle way lit.
    if (root.result == CNetworkRankMatchRootMenu::kResultCancel) {
        exitCode = kExitRootCancelled;
        root.Close();
        menu.RequestClose();
        state = kClosing;
        return;
    }
    // The chosen way stays lit while the setting menu in front sets its conditions.
    root.LockAllBut(root.result - 1);
    menu.EnterFromParent(helpBar, &root.visual.window);
    state = kSettingInFront;
}

void CNetworkRankMatchProcess::StepSettingInFront()
{
    root.Update();
    menu.Update();
    if (menu.state != CNetworkConfigMenu::kFinished) return;
    // Going back skips the opening states: root.Open(true) sets kInput directly, so StepRootMenu
    // does not wait for the shown state again.
    if (menu.decision == CNetworkConfigMenu::kDecisionCancel) OpenRootMenu(true);
    // A start leaves the process here: the owner takes over.
}

void CNetworkRankMatchProcess::Update()
{
    switch (state) {
    case kLoadingMusic:
        if (bgmLoader.Update()) return;
        bgmLoader.Reset();
        OpenRootMenu(false);
        return;
    case kSettingMenu:
        if (menu.state == CNetworkConfigMenu::kOpen) menu.StartInput();
        menu.Update();
        if (menu.state != CNetworkConfigMenu::kFinished) return;
        if (menu.decision == CNetworkConfigMenu::kDecisionStart) OpenRootMenu(false);
        else Finish();
        return;
    case kRootMenu: StepRootMenu(); return;
    case kSettingInFront: StepSettingInFront(); return;
    case kSearchingNotice: notice.Update(); return;
    case kResultList:
        // The list has closed after a cancel.
        resultList.Update();
        if (resultList.result == 2) Finish();
        return;
    case kClosing: {
        root.Update();
        menu.Update();
        const bool rootDone = root.state == CNetworkRankMatchRootMenu::kIdle || root.state == CNetworkRankMatchRootMenu::kClosed;
        // A setting menu that had already finished (a start or a cancel) has left the screen too.
        const bool menuDone = menu.state == CNetworkConfigMenu::kIdle || menu.state == CNetworkConfigMenu::kClosed ||
                              menu.state == CNetworkConfigMenu::kFinished;
        if (rootDone && menuDone) Finish();
        return;
    }
    default: return;
    }
}

void CNetworkRankMatchProcess::Draw()
{
    switch (state) {
    case kLoadingMusic: bgmLoader.Draw(); return;
    case kSettingMenu: menu.Draw(); return;
    case kRootMenu:
    case kSettingInFront:
    case kClosing:
        root.Draw();
        menu.Draw();
        return;
    case kSearchingNotice:
        if (notice.window.state == CNetworkNoticeWindow::kFadingOut) {
            // The alpha goes to the top byte and the colour bits stay 0, so 128 gives 0x80000000,
            // a half-transparent black.
            const uint32_t alpha = uint32_t(notice.window.PictureAlpha()) << 24;
            DrawColorRectSolid(nullptr, 0, 0, 1280, 720, alpha, kNoticeFadeLayer, true);
        } else if (notice.window.state == CNetworkNoticeWindow::kFadedOut) {
            // This state is not left when the fade ends, so the black is drawn each frame until
            // the owner resets or reopens the process.
            DrawScreenBlack(kNoticeFadeLayer);
        }
        return;
    case kResultList:
        resultList.Draw([](int32_t, CNetworkRankRowData&) { return false; });
        return;
    default: return;
    }
}
