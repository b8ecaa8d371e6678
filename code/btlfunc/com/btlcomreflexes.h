// What the fight asks of the computer opponent and tells it: the hit resolution's guard wish and
// guard filters, the attack results, the stored reversal the skill check takes, and the air
// recovery's timing draw. Declarations only: the controller (btlcom.h) defines them and itself
// reads the hit, skill and knock-back code, which therefore builds without it.
#pragma once

#include <cstdint>

class CHARA_DATA;
class CBtlComDat_Reader;

// The controller of a computer-controlled fighter with its reader, else null.
CBtlComDat_Reader* ComReaderOf(const CHARA_DATA& o);

// Guard filters of the hit resolution (1: the guard may happen).
int CheckTrainingDummyGuard(CHARA_DATA& character, uint32_t attackBits, uint32_t extraBits, int guardType);
int CheckTutorialDummyGuard(CHARA_DATA& character, uint32_t attackBits, uint32_t extraBits);
// The hit resolution's question for a computer-controlled character: 1 = try to guard.
int ComWantsGuard(CHARA_DATA& character);
// The air recovery's timing draw, when a choice exists and no timer runs.
void RollAirRecoveryTiming(CBtlComDat_Reader& reader);

// What the hit resolution tells the reader after an attack against the character: guarded or
// hit (the guard roll is asked only when it was not already in a reaction), and the re-roll.
void NoteComAttackSuffered(CHARA_DATA& target, bool guarded, bool wasInReaction);
// The character's own attack (or effect object of it) was guarded or hit.
void NoteComAttackResult(CHARA_DATA& attacker, bool guarded);
// The reversal: the stored id taken and cleared (0 none); PutBackReversal returns it.
int32_t TakeComReversal(const CHARA_DATA& o);
void PutBackComReversal(const CHARA_DATA& o, int32_t id);
