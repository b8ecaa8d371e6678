// The frame step the room creation and room search menus take alike: the list opens and waits to
// be shown, takes the input, starts closing (on a request to leave, a cancel or the menu's own
// confirmation) and finishes with its rows stored. Each menu adds its own states (text entries,
// dialogs) and decides what a request to leave, the start button and a decided row mean for it.
#pragma once

#include <cstdint>

#include "code/scene/networkmenucs/playermatch/playermatchmenulook.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenu.h"

template <class Panel>
class CPlayerMatchSettingMenuProcess : public CPlayerMatchRootConfigMenuProcessBase {
public:
    // The states both menus pass through; a menu numbers its own states from kFirstOwnState.
    enum : int32_t { kIdle = 0, kOpening = 1, kWaitingShow = 2, kWindowOpening = 3, kInput = 4, kClosing = 5,
                     kFinished = 6, kFirstOwnState = 7 };
    // The first row starts (or confirms) in both menus.
    static constexpr int32_t kRowStart = 0;

    void Enter(bool resume) final
    {
        result_ = pendingResult_ = kResultNone;
        abortFlag = exitRequest_ = 0;
        OnEnter();
        menu_.list.Rearm(resume ? CNetworkConfigItemList::kOpening : CNetworkConfigItemList::kInput);
        state_ = kWaitingShow;
    }
    void RequestExit() final { exitRequest_ = 1; }
    void Show() final
    {
        menu_.list.SelectRow(kRowStart, PinnedRows());
        state_ = kWindowOpening;
    }
    bool Update() final
    {
        BeforeFrame();
        menu_.look.Update(menu_.list, state_ == kInput);
        switch (state_) {
        case kIdle: break;
        case kOpening:
            // The menu waits to be shown once it has opened.
            if (menu_.StepOpening()) state_ = kWaitingShow;
            break;
        case kWaitingShow: CloseOnRequest(); break;
        case kWindowOpening: ResumeInput(); break;
        case kInput: StepInput(); break;
        case kClosing:
            if (menu_.StepClosing()) Finish();
            break;
        case kFinished: return false;
        default: StepOwnState(); break;
        }
        return state_ != kFinished;
    }
    [[nodiscard]] bool IsIdle() const final { return state_ == kIdle || state_ == kFinished; }
    [[nodiscard]] int32_t GetResult() const final { return result_; }
    [[nodiscard]] bool IsFinished() const final { return state_ == kFinished; }
    // Not in a transition: neither opening, opening its window nor closing.
    [[nodiscard]] bool IsSettled() const { return state_ != kOpening && state_ != kWindowOpening && state_ != kClosing; }

    [[nodiscard]] int32_t State() const { return state_; }
    CNetworkConfigItemList& List() { return menu_.list; }
    // The text entry, for the owner's frame and for tests.
    CNetworkMenuImeDialog& TextEntry() { return menu_.entry; }
    CPlayerMatchMenuLook<Panel>& Look() { return menu_.look; }

protected:
    // The rows that stay on top while the rest scroll.
    [[nodiscard]] virtual int32_t PinnedRows() const = 0;
    // The help panel opens on the cursor row as the menu is shown.
    virtual void OpenPanel() = 0;
    // Everything back to a menu never opened.
    virtual void Reset() = 0;
    // What the menu clears besides the results and flags when it is entered.
    virtual void OnEnter() {}
    // Once a frame before anything else.
    virtual void BeforeFrame() {}
    // An abort or a request to leave starts the closing with the menu's result; false when neither
    // is pending.
    virtual bool CloseOnRequest() = 0;
    // The start button, or the start row decided.
    virtual void Confirm() = 0;
    // A decided row other than the start row; false when the row just takes the input again.
    virtual bool DecideRow(int32_t row) = 0;
    // One frame of a state the menu adds.
    virtual void StepOwnState() = 0;
    // The rows (and what the menu keeps of them) are remembered.
    virtual void StoreRows() = 0;

    // Once the rows are built and restored: shown for input (the panel and the look with the
    // menu's information source and help message), or finished at once as confirmed with the
    // remembered rows.
    void OpenAs(PlayerMatchMenuOpen how, NetworkMenuInfoSource source, int32_t helpMessage, bool skipFade)
    {
        switch (how) {
        case PlayerMatchMenuOpen::kShown:
            OpenPanel();
            menu_.look.Open(source, helpMessage, skipFade);
            state_ = kOpening;
            return;
        case PlayerMatchMenuOpen::kConfirmedAtOnce:
            pendingResult_ = kResultConfirmed;
            Finish();
            return;
        default: Reset(); return;
        }
    }

    // The list takes input again with nothing decided.
    void ResumeInput()
    {
        menu_.list.closeRequest = 0;
        menu_.ResumeInput();
        state_ = kInput;
    }
    // The list and its look close (the panel at once when `immediate`).
    void BeginClose(bool immediate)
    {
        menu_.BeginClose(immediate);
        state_ = kClosing;
    }
    // The rows are stored and the pending result becomes the menu's result.
    void Finish()
    {
        StoreRows();
        result_ = pendingResult_;
        state_ = kFinished;
    }
    // The owner switched away: everything closes at once and the menu finishes with `result`.
    void FinishNow(int32_t result)
    {
        if (state_ == kIdle || state_ == kFinished) return;
        menu_.CloseNow();
        pendingResult_ = result;
        Finish();
    }

    int32_t state_ = kIdle;
    int32_t result_ = kResultNone;
    int32_t pendingResult_ = kResultNone;
    uint8_t exitRequest_ = 0;
    int32_t caretCounter_ = 0;
    bool caretShown_ = true;
    CPlayerMatchSettingMenu<Panel> menu_;

private:
    void StepInput()
    {
        if (CloseOnRequest()) return;
        switch (menu_.StepInput()) {
        case SettingMenuInput::kNone: return;
        case SettingMenuInput::kStartPressed: Confirm(); return;
        case SettingMenuInput::kCancelled:
            pendingResult_ = kResultBack;
            BeginClose(false);
            return;
        case SettingMenuInput::kRowDecided: break;
        }
        const int32_t row = menu_.list.CursorItem();
        if (row == kRowStart) Confirm();
        else if (!DecideRow(row)) menu_.list.Restart(false);
    }
};
