/*
 * Loads a character into a player slot for a talk, in two halves that share the job's fields and
 * the match slot record. LoadOnThread does the file work and leaves the status script as raw
 * bytes; Finish, which must come after it, runs that script in the battle VM and binds the player.
 * Release undoes both halves, and Finish calls it itself when the data set is absent.
 */
#include "code/scene/talkscene/talkcharajob.h"

#include <cstdio>
#include <memory>

#include "code/btlfunc/objects/battleplayerse.h"
#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlstatusstack.h"
#include "code/btlfunc/input/btlskillcheck.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/scene/matchprep/matchprep.h"
#include "code/sqfunccpp/btlmovelist.h"
#include "code/sqfunccpp/charastatus.h"
#include "code/squirrelfunc/sqsquirrel.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

std::string GetCharaFolderName(int32_t kind, int32_t character)
{
    if (kind == kTalkNpcKind) {
        char name[32];
        std::snprintf(name, sizeof name, "npc%03d", character);
        return name;
    }
    // The sign test must precede the cast, since -1 would become a huge unsigned index. An unknown
    // character yields an empty name.
    const BTL_CHARA_ENTRY* e = character >= 0 ? GetBtlCharaTable().GetLiving(uint32_t(character)) : nullptr;
    return e ? e->name_short : std::string();
}

std::string GetCharaDataFolder(int32_t kind, const std::string& name) { return BuildCharaFolderPath(kind == kTalkNpcKind ? 999 : 0, name.c_str()); }

void CTalkCharaLoadJob::LoadOnThread()
{
    const std::string name = GetCharaFolderName(kind, character);
    const std::string folder = GetCharaDataFolder(kind, name);
    PlayerSE_MakeListTmp(name.c_str(), slot);
    MATCH_SLOT& record = GetMatchSlot(slot);
    record.set.charaNo = character;
    const std::string path = BuildCharaDataPath(character, kind, -1);
    if (!path.empty()) record.set.LoadData(path.c_str(), false);
    LoadSlotPalettes(record, folder + "/" + name, character, colour);
    statusScript = ReadWholeFile(BuildStatusScriptPath(name.c_str(), kind, -1).c_str());
    // An empty script counts as none, so Finish skips the VM for it.
    if (statusScript && statusScript->size == 0) statusScript.reset();
    done = 1;
}

bool CTalkCharaLoadJob::Finish()
{
    const std::string name = GetCharaFolderName(kind, character);
    MATCH_SLOT& record = GetMatchSlot(slot);
    // A character whose data set did not load never takes the stage: the slot stays empty.
    if (record.set.data == nullptr) {
        LogDataError(__func__, __LINE__, "talk character %d has no data set; slot %d stays empty", character, slot);
        // Release also puts done back to 0, so after a false return the job looks as if it had
        // never loaded.
        Release();
        return false;
    }
    PLAYER_DATA& p = Battle().Player(slot);
    // The slot counts as not loaded while the player is rebuilt; the flag returns to 1 only after
    // the move lists are in.
    record.loaded.store(0);
    const PLAYER_SELECT select{0, colour, character, 0, slot % 2, -1, 0};
    InitMatchCharacter(p, select, slot, record);
    if (statusScript) {
        // A script that fails to load or yields no status changes nothing, and binding carries on;
        // its bytes are dropped either way.
        std::unique_ptr<CharaStatusData> status;
        if (CharaStatusData_LoadFromBuffer_Sq(GetBattleScriptVM(), statusScript->text(), int32_t(statusScript->size), status) &&
            status) {
            ApplyCharaStatusData(*status, *p.definition);
        }
        statusScript.reset();
    }
    {
        // The inner block keeps this player on the status stack just while its lists load.
        CBtlStatusStack_Auto onStack(p);
        LoadPlayerCommandAndMoveLists(p, name, kind, -1);
    }
    record.loaded.store(1);
    PlayerSE_ApplyListTmp(slot);
    PlayerSE_ReloadList(slot);
    return true;
}

void CTalkCharaLoadJob::Release()
{
    MATCH_SLOT& record = GetMatchSlot(slot);
    record.set.Clear();
    Battle().Player(slot).ReleaseData();
    Battle().Player(slot).inUse = 0;
    record.loaded.store(0);
    statusScript.reset();
    PlayerSE_ClearListTmp();
    PlayerSE_RemoveList(slot);
    done = 0;
}

// Compares ids with the slot's player, so it has to run while that player still has its id, before
// the slot is released.
void ReleaseSlotEffects(int32_t slot)
{
    CBattleWorld& w = Battle();
    const ObjectId player = w.Player(slot).id;
    for (int i = 0; i < kEffectPoolSize; ++i) {
        if (!w.EffectInUse(i)) continue;
        PL_EFFECT& e = w.Effect(i);
        // An effect without an owner is matched by its own id instead.
        const ObjectId owner = e.owner ? e.owner : e.id;
        if (owner == player) e.ResetState(255);
    }
}
