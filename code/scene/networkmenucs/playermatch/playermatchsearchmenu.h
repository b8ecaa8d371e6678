// The room search menu: nine rows (start, one switch, the keyword and six conditions) remembered
// in the network save block. When it finishes it leaves its answer and the conditions in the
// search menu result, from which the owner builds the room search.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"
#include "code/scene/networkmenucs/playermatch/playermatchsettingmenuprocess.h"

// The search menu's answer (its state) and the ten values.
struct CPlayerMatchSearchMenuResult {
    enum : int32_t { kNone = 0, kOpen = 1, kSearch = 2, kBack = 3, kLeft = 4 };
    int32_t state = kNone;
    PlayerMatchSearchValues values{};
};
CPlayerMatchSearchMenuResult& GetPlayerMatchSearchMenuResult();

class CPlayerMatchRootSearchMenuProcess final : public CPlayerMatchSettingMenuProcess<CPlayerMatchSearchMenuPanel> {
public:
    enum : int32_t { kKeywordEntry = kFirstOwnState };
    enum : int32_t { kRowSwitch = 1, kRowKeyword = 2, kRows = 9 };
    static constexpr size_t kKeywordCharacters = 32;

    // Opens the menu, or searches at once with the remembered conditions.
    void Open(PlayerMatchMenuOpen how, bool skipFade);
    void Reset() override;

    // The owner switched away: everything closes at once and the menu finishes as left on request.
    void AbortNow() { FinishNow(3); }
    // Once a frame while the owner shows the menu: the list, and the help panel while the list
    // has the input.
    void DrawMenu() { menu_.look.Draw(menu_.list, state_ == kInput); }

    [[nodiscard]] const std::string& Keyword() const { return keyword_; }
    // The keyword row's text as shown (with the caret while typing).
    [[nodiscard]] std::string ShownKeyword() const;

private:
    [[nodiscard]] int32_t PinnedRows() const override { return 0; }
    void OpenPanel() override;
    void OnEnter() override;
    // An abort and a request to leave both close the menu as left on request.
    bool CloseOnRequest() override;
    // The search starts with the conditions as they are.
    void Confirm() override;
    bool DecideRow(int32_t row) override;
    void StepOwnState() override;
    void StoreRows() override;

    void BuildRows();
    void RestoreConditions();
    void SetShownKeyword(const std::string& text);
    void PollTextEntry();

    std::string keyword_;
};
