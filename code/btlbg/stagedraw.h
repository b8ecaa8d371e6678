// The stage picture of a battle frame: the current stage's 3-D scene rendered with the battle
// camera into a multisampled surface, resolved into texture A, brightened by the bloom pass,
// smoothed by the anti-aliasing pass into texture B, and B queued as one full-screen quad into
// the default draw list (layer 250 in battle), with the stage objects at their own layers. Also
// the per-frame stage update, the stage's render surfaces and the bloom texture.
#pragma once

#include <cstdint>

struct D3DTEX_ST;

// What the stage asks of the battle around it. Every hook may be left empty: the battle then
// runs (not paused, no stop), the stage-drawing switch is on and nothing is grey.
struct StageBattleSource {
    bool (*paused)() = nullptr;              // paused, or stopped by the network layer
    bool (*replayViewerPaused)() = nullptr;  // replay playback with the viewer's pause on
    bool (*fullStop)() = nullptr;            // a full stop of the stop list in force
    bool (*stageDrawSwitch)() = nullptr;     // the intro's stage-drawing switch
    bool (*greyScale)() = nullptr;           // the talk layer's grey-scale mode
    void (*shadowComposite)(bool on) = nullptr;  // switches and runs the character shadow composite
};
void SetStageBattleSource(const StageBattleSource& source);
const StageBattleSource& GetStageBattleSource();

// What the stage asks of the cut-in blackout: its per-battle graphics, its update, its draw, its
// dim level and its render flag. Empty hooks: no dimming, nothing drawn.
struct StageBlackoutHooks {
    void (*load)() = nullptr;
    void (*release)() = nullptr;
    void (*update)() = nullptr;
    void (*draw)() = nullptr;
    float (*dimLevel)() = nullptr;
    void (*setRenderFlag)(int32_t flag) = nullptr;
};
void SetStageBlackoutHooks(const StageBlackoutHooks& hooks);
const StageBlackoutHooks& GetStageBlackoutHooks();

// The stage's surfaces for the current entry (nothing without one): multisampled colour and D16
// depth (the sample count lowered until the adapter has it), textures A and B, the bloom texture
// and the draw lists; then the bloom and anti-aliasing settings. 1 when made.
int CreateStageTargets();
void ReleaseStageSurfaces();
bool HaveStageSurfaces();
// The sample count the stage surfaces were made with (0: none).
int32_t GetStageMultisampleCount();
D3DTEX_ST* GetStageTextureB();
float GetStageRenderWidth();

// The bloom texture (size x size, cleared to black) and its draw list.
int CreateBloomTarget(int32_t size);
void ReleaseBloomTarget();
D3DTEX_ST* GetBloomTarget();
int32_t GetBloomTextureSize();
// The bloom pass onto `target`: bright parts blurred into the bloom texture, then added back.
int DrawStageBloom(D3DTEX_ST* target);

// -1 while the battle is paused or stopped by the network, -2 while the replay viewer pauses,
// 0 otherwise.
int32_t GetStageAnimationHalt();
// The stage's per-frame update: object view matrix, then blackout and objects unless halted.
int UpdateStage();
// The battle camera takes the stage's field of view, vanishing point and screen proportions.
void SetBattleCameraStageView();
// Renders the current stage's 3-D scene into the multisampled surfaces.
void DrawStageScene();
// The stage draw: scene, objects, resolve, bloom, anti-aliasing, then texture B at `layer`.
int ApplyStagePostEffects(int32_t layer, int32_t objectLayer, float objectScale);
// The battle frame's stage step.
int DrawBattleStage();
