// Draw priority: the signed 16-bit draw layer of every battle object, the near and far bands of
// the fighters, the fixed values of effect kinds, and the dense drawing rank the frame step
// derives from the priorities once per frame.
#pragma once

#include <cstdint>

class CHARA_DATA;

constexpr int kCharaPrioNone = 0;
constexpr int kCharaPrioNear = 1;
constexpr int kCharaPrioFar = 2;
constexpr int kCharaPrioAboveParent = 23;
constexpr int kCharaPrioBelowParent = 24;
constexpr int kDrawPriorityBuckets = 2000;

int SetPrio(CHARA_DATA& o, int kind, int plus);
// Kinds 23 and 24 keep an effect one step in front of or behind its parent.
void FollowParentPrio(CHARA_DATA& o);
void SortDrawOrder();
