/*
 * Resolves the system-voice option to a menu-character row and brings the sound list, the menu
 * sample and the volumes in line with it. Callers apply first and record afterwards:
 * ApplySystemVoiceSetting compares against the recorded id, so recording the new id beforehand
 * would make it skip the reload.
 */
#include "code/sceneproc/sound/systemvoice.h"

#include "code/btlfunc/info/btlrules.h"
#include "code/playerresult/announcechara.h"
#include "code/savedata/systemsavedata.h"
#include "code/sceneproc/sound/menusample.h"
#include "code/sceneproc/sound/volumes.h"
#include "code/sqfunccpp/battlescript.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {
constexpr uint8_t kRandomSystemVoice = 1;
}  // namespace

const AnnounceCharaRow* SelectedSystemVoiceRow()
{
    const uint8_t option = GetSystemSettingData().GetSystemVoiceChoice();
    // Option 1 is taken by the random pick, so row 1 is reachable only through that pick; option 2
    // means row 2.
    const int32_t row = option == kRandomSystemVoice ? GetPickedSystemVoice() : int32_t(option);
    const AnnounceCharaTable& table = GetAnnounceCharaTable();
    return row >= 0 && row < table.count ? &table.rows[size_t(row)] : nullptr;
}

int32_t SelectedSystemVoiceId()
{
    const AnnounceCharaRow* row = SelectedSystemVoiceRow();
    return row != nullptr ? row->voice : -1;
}

void SelectSystemVoiceEntry(BTL_RULES& rules) { rules.systemVoiceId = SelectedSystemVoiceId(); }

void SelectSystemVoiceEntry() { SelectSystemVoiceEntry(GetBtlRules()); }

bool SystemVoiceNeedsReload() { return SelectedSystemVoiceId() != GetBtlRules().systemVoiceId; }

void ApplySystemVoiceSetting(int32_t keepPick)
{
    // Drawn before the lookup below, which reads the pick under option 1.
    if (keepPick == 0) PickRandomSystemVoice();
    const AnnounceCharaRow* row = SelectedSystemVoiceRow();
    const int32_t id = row != nullptr ? row->voice : -1;
    // The list script names the set's files through str_param, so it is set before the rebuild.
    SetSeStrParam(id != -1 ? row->folder : "");
    if (id == GetBtlRules().systemVoiceId) return;
    // An empty slot stays empty.
    if (HasMenuSample()) ReloadMenuVoiceSample();
    LoadNormalSeListWithParams();
    ReloadSeList(CSoundEffect_Manager::kSystemList);
    // Comes last so the volumes reach the freshly loaded elements.
    ReapplyAllVolumes();
}
