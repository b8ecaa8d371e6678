// The battle behind a talk as the talk's script drives it: the talk characters it asks for in
// battle slots 4-10 (prepared, loaded behind the now-loading animation and placed), the wait for
// a battle character's pattern, and the battle stage it asks for (released and loaded behind the
// animation). The host's services do the work (see TalkHostHooks).
#pragma once

#include <cstdint>

class CTalkBattleCast {
public:
    // The colour a talk character is asked for with.
    static constexpr int32_t kNpcDefaultColour = 999;

    // No character asked for, no pattern wait, no stage.
    void Clear();

    // The wait of an object wait for a battle character's pattern: slot 0-7, pattern.
    struct PatternWait {
        int32_t slot = -1;
        int32_t pattern = -1;
        bool active = false;
    };
    void ClearPatternWait() { patternWait = PatternWait{}; }
    // A slot outside 0-7 waits on slot 0.
    void SetPatternWait(int32_t slot, int32_t pattern);
    // Whether a pattern wait no longer holds the object wait (it is cleared once its pattern is met).
    [[nodiscard]] bool IsPatternWaitOver();

    // A talk character asked for in a battle slot 4-10 ("@NPC_LOAD_SYNC@"): the character (-1
    // frees the slot), its colour, and where it stands (pixels) facing which way (0 or 1; a
    // negative facing turns it round).
    struct NpcRequest {
        int32_t slot = -1;
        int32_t chara = -1;
        int32_t colour = kNpcDefaultColour;
        int32_t x = 0, y = 0;
        int32_t facing = 0;
    };
    // Slots outside 4-10 do nothing. A character 0 or above is prepared in the slot and loads when
    // the text stops for it (npcLoadPending); -1 frees the slot; any other negative id places the
    // character already there at once.
    void SetNpc(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing);
    // The loader thread's part of the character's load.
    void LoadNpc() const;
    // The load is over: the character takes its place and its neutral move.
    void FinishNpc();

    // "@LOAD_BATTLE_BG@": a stage other than the talk's and the battle's releases the loaded one
    // and is to be loaded (stageLoadPending); the host changes to it when the talk is over.
    void RequestStage(int32_t stage);
    // The loader thread's part of the stage's load: its 3-D scene.
    void LoadStageScene();
    // The load is over: the stage's battle resources join the scene read.
    void FinishStage();

    PatternWait patternWait;
    NpcRequest npcRequest;
    uint8_t npcLoadPending = 0;
    int32_t battleBg = -1;
    uint8_t stageLoadPending = 0;

private:
    // The requested character at its place, facing its way.
    void PlaceNpc() const;

    // Whether the stage task's scene was read; the battle resources are then loaded with it.
    bool stageSceneLoaded_ = false;
};
