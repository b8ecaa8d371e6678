// The player card: what a card shows (four picture parts for now) and where it is placed, with the
// picture textures it draws. This is the card's least form for the online menus' card cache: the
// picture layers resolve and draw; the card's texts and the shared part tables come with the card
// screens.
#pragma once

#include <cstdint>

struct D3DTEX_ST;

class CPlayerBoard {
public:
    CPlayerBoard();
    virtual ~CPlayerBoard();
    CPlayerBoard(const CPlayerBoard&) = delete;
    CPlayerBoard& operator=(const CPlayerBoard&) = delete;

    // Part ids 0; layout, position, layer, alpha and the textures stay. Releases nothing.
    void Clear();
    // The picture layers in layouts 0, 1 and 7-17; nothing in the others.
    void Draw();
    // Layouts 3, 5 and 6 need no pictures (true, nothing changes). Otherwise every part is
    // resolved; with tablesOnly a part missing from the shared tables fails, without it the part
    // is read from its own file (id 0's file when the id's is missing). True when all four resolved.
    bool LoadPartTextures(bool tablesOnly);
    // Frees the textures the card read itself; with resetIds the part ids become 0 first.
    void ReleasePartTextures(bool resetIds);

    int32_t layout = 0;
    int32_t frameId = 0;
    int32_t panelId = 0;
    int32_t charaId = 0;
    int32_t baseId = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t priority = 100;
    int32_t alpha = 255;
    D3DTEX_ST* frameTexture = nullptr;
    D3DTEX_ST* panelTexture = nullptr;
    D3DTEX_ST* charaTexture = nullptr;
    D3DTEX_ST* baseTexture = nullptr;
    uint8_t ownFrame = 0;
    uint8_t ownPanel = 0;
    uint8_t ownChara = 0;
    uint8_t ownBase = 0;

private:
    struct Part {
        int32_t& id;
        D3DTEX_ST*& texture;
        uint8_t& own;
        const char* fileFormat;
    };
    // Frame, panel, character, base.
    Part PartAt(int32_t index);
    bool ResolvePart(Part part, bool tablesOnly);
};
