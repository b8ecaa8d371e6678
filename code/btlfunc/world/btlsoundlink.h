// The battle's sound neighbour in the running program: the battle's sound-effect lists and the
// music stream of the sound layer.
#pragma once

#include "code/btlfunc/world/btlservices.h"

class CBattleWorld;

class CBattleSoundLink final : public IBattleSoundServices {
public:
    void StopAllSoundEffects() override;
    // Stops the music and closes its stream; the next music the program asks for opens anew.
    void StopMusic() override;
    // The music number while its stream plays (-1 otherwise) and the music the battle asked for.
    int32_t PlayingMusicNumber() override;
    int32_t BattleMusicNumber() override;
    // A list or element that does not exist plays nothing.
    void PlayListSound(std::string_view list, int32_t element) override;
    // The music stream at the player's music volume setting, or silent.
    void SetMusicStreamVolume(bool full) override;
};

// Makes the sound layer the battle's sound neighbour.
void ConnectBattleSound(CBattleWorld& battle);
