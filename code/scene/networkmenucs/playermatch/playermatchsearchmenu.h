// The room search menu: nine rows (start, one switch, the keyword and six conditions) remembered
// in the network save block. When it finishes it leaves its answer and the conditions in the
// search menu result, from which the owner builds the room search.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/playermatch/playermatchmenulook.h"
#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"
#include "code/scene/networkmenucs/playermatch/playermatchrootmenu.h"

// The search menu's answer: state 1 open, 2 search, 3 back, 4 left on request; the ten values.
struct CPlayerMatchSearchMenuResult {
    int32_t state = 0;
    PlayerMatchSearchValues values{};
};
CPlayerMatchSearchMenuResult& GetPlayerMatchSearchMenuResult();

class CPlayerMatchRootSearchMenuProcess final : public CPlayerMatchRootConfigMenuProcessBase {
public:
    enum : int32_t { kIdle = 0, kOpening = 1, kWaitingShow = 2, kWindowOpening = 3, kInput = 4, kKeywordEntry = 5,
                     kClosing = 6, kFinished = 8 };
    enum : int32_t { kRowStart = 0, kRowSwitch = 1, kRowKeyword = 2, kRows = 9 };
    static constexpr size_t kKeywordCharacters = 32;

    // Modes 0 and 1 open the menu; mode 2 searches at once with the remembered conditions.
    void Open(int32_t mode, int32_t callerValue, bool skipFade);
    void Reset();

    void Enter(bool resume) override;
    void RequestExit() override { exitRequest_ = 1; }
    bool Update() override;
    void Show() override;
    [[nodiscard]] bool IsIdle() const override { return state_ == kIdle || state_ == kFinished; }
    [[nodiscard]] int32_t GetResult() const override { return result_; }
    [[nodiscard]] bool IsFinished() const override { return state_ == kFinished; }
    // Not in a transition: neither opening, opening its window nor closing.
    [[nodiscard]] bool IsSettled() const { return state_ != kOpening && state_ != kWindowOpening && state_ != kClosing; }
    // The owner switched away: everything closes at once and the menu finishes as left on request.
    void AbortNow();
    // Once a frame while the owner shows the menu: the list, and the help panel while the list
    // has the input.
    void DrawMenu() { menu_.look.Draw(menu_.list, state_ == kInput); }

    [[nodiscard]] const std::string& Keyword() const { return keyword_; }
    // The keyword row's text as shown (with the caret while typing).
    [[nodiscard]] std::string ShownKeyword() const;
    [[nodiscard]] int32_t State() const { return state_; }
    CNetworkConfigItemList& List() { return menu_.list; }
    CNetworkMenuImeDialog& TextEntry() { return menu_.entry; }
    CPlayerMatchMenuLook<CPlayerMatchSearchMenuPanel>& Look() { return menu_.look; }

private:
    void BuildRows();
    void RestoreConditions();
    void StoreConditions();
    void StepInput();
    void SetShownKeyword(const std::string& text);
    void ResumeInput();
    void Search();
    void PollTextEntry();
    void BeginClose();

    int32_t state_ = kIdle;
    int32_t result_ = 0;
    int32_t pendingResult_ = 0;
    int32_t callerValue_ = 0;
    uint8_t confirmed_ = 0;
    uint8_t exitRequest_ = 0;
    int32_t immediateSearch_ = 0;
    int32_t caretCounter_ = 0;
    bool caretShown_ = true;
    CPlayerMatchSettingMenu<CPlayerMatchSearchMenuPanel> menu_;
    std::string keyword_;
};
