// Where a character sprite goes: a draw list (null: the screen's default list) and the size in
// pixels of the surface that list is flushed to, so that a sprite drawn into a page's texture keeps
// its pixel size there.
#pragma once

#include <cstdint>

class CDrawList;

struct CharaSpriteSurface {
    CDrawList* list = nullptr;
    int32_t width = 1280;
    int32_t height = 720;
};
