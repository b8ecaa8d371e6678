// What a lesson shows over the fight: the item's header while its talk plays, the title box, the
// list of its steps with their state, the speed note, the demonstration status and the key guide;
// and the item titles and clear marks the lesson menu shares.
#pragma once

#include <cstdint>

class CTutorialChara;
struct CTutorialInfo_Item;
struct TutorialStepPair;

// Flags of an item title: 1 shadow, 2 no filter icon, 4 no number prefix, 8 no item-type icon,
// 16 no clear mark, 32 prefix without padding. Returns the drawn width (colour 0 only measures).
int32_t DrawTutorialItemTitle(const CTutorialChara* course, int32_t item, int32_t x, int32_t y, uint32_t colour, int32_t layer,
                              int32_t flags);
// The item's title centred on the screen in its three-part frame (64-pixel caps and a stretched
// middle, 48 high from y); nothing for a missing item. Returns the title's width.
int32_t DrawTutorialItemTitleBox(const CTutorialChara* course, int32_t item, int32_t y, uint32_t colour, int32_t layer);
// The "%d-%d:" prefix of an item: its category's position and its position in the category.
void TutorialItemNumbers(const CTutorialChara* course, int32_t item, int32_t& category, int32_t& ordinal);
void DrawTutorialClearMark(int32_t value, int32_t x, int32_t y, uint32_t colour, int32_t layer);
// Item-row icons; colour 0 only measures. The item-type labels: one 144-pixel label per set bit 0-3
// of `itemtype`, side by side; the filter icon: 80 pixels for a filter above 0. Both return the
// width used (0 for nothing).
int32_t DrawTutorialItemTypeLabels(int32_t itemtype, int32_t x, int32_t y, uint32_t colour, int32_t layer);
int32_t DrawTutorialFilterIcon(int32_t filter, int32_t x, int32_t y, uint32_t colour, int32_t layer);
void DrawTutorialStepList(const CTutorialInfo_Item& item, const TutorialStepPair* pairs, int32_t shownStep, int32_t y);
void DrawTutorialItemHeader();
// A piece of the lesson sheet (texture 0 of the lessons).
void DrawTutorialSheetPiece(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t colour,
                            int32_t layer);
// The portrait of a `titlechara` above 0 (128 x 128 at x, y) with its name bar below it; nothing
// for 0 or less.
void DrawTutorialPortrait(int32_t titlechara, int32_t x, int32_t y, uint32_t colour, int32_t layer);
// The key tag of a pad button code ("" for none).
const char* GetTutorialKeyTag(int32_t code);
