// The stage's 2-D background objects: animated sprites of one ".pat" file, described by the
// script file "object.txt" of the stage folder (table "BgObject": "panidata" and the objects
// "data000".."data099", each an array of tag tables), played by one animation manager.
#pragma once

#include <cstdint>

class CPaniData;
class CPaniData_AnimeManager;

// Reads "bg/<folder>/object.txt" of the current stage. 1 when the file existed and was read (also
// when it holds no objects or fails to run), 0 with no current stage or no file.
int LoadStageObjects();
int ReleaseStageObjects();
// Release, object colours and dimming back to their defaults, then load.
int ReloadStageObjects();
// One animation tick of every object.
int UpdateStageObjects();

void SetStageObjectMono(bool mono);
void SetStageObjectSpecular(uint32_t rgb);
void SetStageObjectColor(uint32_t argb);
uint32_t GetStageObjectColor();
uint32_t GetStageObjectSpecular();
bool IsStageObjectMono();

CPaniData_AnimeManager& GetStageObjectManager();
CPaniData& GetStageObjectData();
