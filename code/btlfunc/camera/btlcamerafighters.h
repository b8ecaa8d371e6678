// The battle camera against the battle's objects: the frame's gathering of the fighters the
// camera follows, and where an object stands against the stage limits the camera sets.
#pragma once

#include <cstdint>

class CHARA_DATA;

// Gathers the fighters' points and updates the camera; 0 without an update while the battle is
// paused and skipWhenPaused is set.
int UpdateBattleCamera(bool skipWhenPaused);

// Stage limits of the current camera: how far an object stands outside them (negative on the
// left), and 2 left of them, 1 at or right of them, 0 inside.
int32_t GetStageOverrun(const CHARA_DATA& o);
int GetStageEdgeSide(const CHARA_DATA& o);
