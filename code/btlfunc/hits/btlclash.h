// Attack clashes (two attacks of opposite sides that meet cancel each other) and attack catches
// (a catch box that seizes an incoming attack when the character's script allows it), with the
// frame box query both use.
#pragma once

#include <cstdint>

#include "code/btlfunc/objects/btlobject.h"
#include "code/btlfunc/objects/btlside.h"
#include "code/btlfunc/hits/btlclashquery.h"

// Box kinds of the query: push box, hurt boxes, extra boxes, attack boxes.
constexpr int kBoxKindPush = 0;
constexpr int kBoxKindHurt = 1;
constexpr int kBoxKindExtra = 2;
constexpr int kBoxKindAttack = 3;

struct FRAME_BOX_QUERY {
    const CHARA_DATA* object = nullptr;
    const CJudraFrame* frame = nullptr;
    int kind = 0, first = 0, count = 0;

    explicit FRAME_BOX_QUERY(const CHARA_DATA& o) : object(&o) {}
    void Select(int start, int count, int kind);
    // The frame of the object's data; none when either number is out of range.
    void SetFrame(int pattern, int frame);
    // Box i in pixels relative to the object (mirrored when asked).
    bool GetBox(int i, WORLD_RECT& out, bool mirrored) const;
};

bool FindRectIntersection(const WORLD_RECT& a, const WORLD_RECT& b, WORLD_RECT* out);
bool CanClash(const CHARA_DATA& o);
// True when self had a clash-capable attack this frame.
bool CheckSousai(CHARA_DATA& self);
bool GetCatchRect(const CHARA_DATA& catcher, WORLD_RECT* out);
// 1 when a catch happened.
int CheckAttackCatch(ATK_CATCH_REQUEST& request, CHARA_DATA& catcher);
CHARA_DATA* ParamCharaData();
