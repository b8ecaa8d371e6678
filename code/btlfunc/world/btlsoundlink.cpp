/*
 * Adapts the battle's sound interface to the program-wide sound layer, keeping no state of its
 * own.
 */
#include "code/btlfunc/world/btlsoundlink.h"

#include <string>

#include "code/btlfunc/world/btlglobals.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

void CBattleSoundLink::StopAllSoundEffects() { CSoundEffect_Manager::StopAll(); }

void CBattleSoundLink::StopMusic() { CloseBgm(); }

int32_t CBattleSoundLink::PlayingMusicNumber() { return GetCurrentBgm(); }

int32_t CBattleSoundLink::BattleMusicNumber() { return GetBattleBgmNumber(); }

void CBattleSoundLink::PlayListSound(std::string_view list, int32_t element)
{
    // The sound layer looks lists up by their terminated names.
    const std::string name(list);
    CSoundEffect_Manager::Play(name.c_str(), element);
}

// The setting is read at each call, so a changed music volume takes hold here only at the next
// call with true.
void CBattleSoundLink::SetMusicStreamVolume(bool full) { SetBgmVolumeDirect(full ? GetBgmState().musicVolume : 0); }

void ConnectBattleSound(CBattleWorld& battle)
{
    // Static, so the link outlives this call; every battle connected here shares it, which works
    // because it has no data members.
    static CBattleSoundLink link;
    battle.ConnectServices(link);
}
