// Bringing a battle's stage in and releasing it: the stage model and lighting of the current
// stage, and the per-battle flags that make each step run once until the next release.
#pragma once

#include <cstdint>

// Loads stage `index`'s model ("bg\<dataFile>\bg.fbx" + ".bin") and lighting and makes it the
// current stage. 1 when the entry has a data folder; 0 (nothing done) for an index outside 0-99
// or without an entry, and 0 with the lighting and current index still set for an entry without
// a folder.
int LoadStageFbxScene(int32_t index);
// Makes the current stage's render targets (none without a current stage) and sets the flag that
// they exist; runs once per battle.
int EnsureStageRenderTargets();
// Brings in the battle's objects for the current stage once per battle (until the next release).
int LoadBattleStageResources();
// Makes the current stage's targets again without touching the per-battle flag; 0 without a
// current stage.
int RecreateStageTargets();
// A current stage with its model, resources and targets all in: the stage can be drawn.
bool IsStageReady();
bool AreStageResourcesLoaded();
// The per-battle graphics: the blackout's, the stage surfaces and the objects.
void ReleaseStageGraphics();
bool IsStageSceneLoaded();
bool AreStageTargetsCreated();
// The model and its flags back to the released state: no current stage, no model, no folder.
void ReleaseStageScene();
// The full release of the stage: lighting, graphics, then the scene.
void ReleaseStage();
