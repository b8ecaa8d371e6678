// The system voice set: the menu character whose voice the menus and the system calls speak with.
// The system-voice option (a byte of the system settings) names a row of the menu-character list,
// or asks for a row drawn at random among those switched on (option 1). The battle rules'
// `systemVoiceId` records the id of the set the system sound list was last built with, so a set is
// loaded again only when the choice changed.
#pragma once

#include <cstdint>

struct AnnounceCharaRow;
struct BTL_RULES;

// The menu-character row the option chooses: the random pick under option 1, else the row the
// option numbers; null when that row does not exist.
[[nodiscard]] const AnnounceCharaRow* SelectedSystemVoiceRow();
// The voice id of that row; -1 when there is none or the row has no voice.
[[nodiscard]] int32_t SelectedSystemVoiceId();
// The chosen row's id into the rules' `systemVoiceId` (the battle rules when none are given).
void SelectSystemVoiceEntry(BTL_RULES& rules);
void SelectSystemVoiceEntry();
// True when the set the option chooses is not the one the system sound list was built with.
[[nodiscard]] bool SystemVoiceNeedsReload();
// Applies the chosen set: unless `keepPick`, a new random row is drawn first; the set's folder
// (empty for a row without a voice) becomes the system list's voice folder (`str_param` of its
// list script, `GetSeStrParam`), and when the chosen id
// differs from the rules' `systemVoiceId` the menu voice sample and the system sound list are
// loaded again and the volumes re-applied. `systemVoiceId` itself is left to the callers.
void ApplySystemVoiceSetting(int32_t keepPick);
