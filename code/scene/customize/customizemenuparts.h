// What the customise menu pages share on screen: their backdrop animations, the key-guide bar, the
// wallet line and the help line.
#pragma once

#include <cstdint>

class CPaniData;
class CPaniData_AnimeManager;

// The backdrop, help box, wallet box, card box and list header of a menu page (header pictures
// numbered from `headerFirst`, the card box on `previewLayer`).
void AddCustomizeBackdrops(CPaniData_AnimeManager& manager, CPaniData* data, int32_t headerFirst, int32_t previewLayer);
// The page's guide "move / decide / back" (customise texts 53-55) at y 688, font scaled to 18
// pixels height, then the wallet at the top right.
void DrawCustomizeGuideAndWallet(uint32_t colour, int32_t scrollCounter);
// The highlighted item's help line at (190, 580); `scaled` draws it 18 pixels high.
void DrawCustomizeHelpLine(const char* text, bool scaled);
// The animation of the manager with the name; null when it has none.
class CPaniData_Anime;
CPaniData_Anime* FindCustomizeAnime(CPaniData_AnimeManager& manager, const char* name);
