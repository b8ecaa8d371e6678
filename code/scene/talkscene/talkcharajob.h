// Talk characters: a battle character or a talk-only character ("npc%03d" under "./data/_talk")
// loaded into a player slot for a talk scene, in two halves: the file work on a loader thread
// (sound list file, data set, palettes and colour, textures, the status script's bytes) and the
// script work on the game thread (status script, player binding, command and move lists).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "librariesandsdks/dxtools/files/dxfile.h"

constexpr int32_t kTalkNpcKind = 999;

// The folder name: "npc%03d" for kind 999, else the character's short name ("" when it is no
// living entry).
std::string GetCharaFolderName(int32_t kind, int32_t character);
std::string GetCharaDataFolder(int32_t kind, const std::string& name);

class CTalkCharaLoadJob {
public:
    // The loader thread's half; done becomes 1.
    void LoadOnThread();
    // The game thread's half: status script, player binding, command and move lists, sound list.
    // False (the slot emptied again) when the character's data set did not load.
    bool Finish();
    // Empties the slot again; done becomes 0.
    void Release();

    int32_t done = 0;
    int32_t slot = 0;
    int32_t character = 0;
    int32_t colour = 0;
    int32_t kind = 0;
    int32_t reserved = 0;
    std::optional<WholeFile> statusScript;
};

// Takes every effect of the slot's fighter out of the battle (before a release).
void ReleaseSlotEffects(int32_t slot);
