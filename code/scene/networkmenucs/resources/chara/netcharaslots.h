// The holder of a player's character as the online menus show it: which character and which look
// (colour number and six custom colour values) it stands for, with two sprite slots. A sprite slot
// borrows the character's avatar graphics that the online menu resources loaded, colours them in the
// player's look, plays one of the character's menu motions and draws it as the select screens draw
// their fighters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/loadcharaset/charadataset.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"
#include "network/profile/networkprofile.h"

struct CharaSpriteSurface;

// Colour numbers from here on are composed from the look's six custom values.
constexpr int32_t kNetworkCustomColourFirst = 42;

// Equal colours: the colour number and the six values; the valid flag does not count.
[[nodiscard]] bool SameLookColours(const CNetworkCharaRecord& a, const CNetworkCharaRecord& b);

class CNetworkCharaSpriteSlot {
public:
    bool set = false;
    int32_t charaNo = -1;
    CNetworkCharaRecord look;
    // The menu motions the character offers: its pattern numbers 0-9, ascending.
    std::vector<int32_t> motions;
    int32_t currentMotion = 0;
    int32_t appliedMotion = -1;
    CJudraAnimPlayer player;
    // The slot's own colours, composed for its look at Set and handed to every draw of the slot:
    // two slots of one character in two looks each draw in theirs.
    CCharaDrawPalette palette;

    // Nothing when the slot shows this character in a look of equal colours already. A character
    // whose avatar graphics are not loaded on that side leaves the slot unset.
    void Set(int32_t chara, const CNetworkCharaRecord& look, int32_t tableSide);
    // Starts the current motion when it changed, then draws the sprite at (x, y) on the layer, onto
    // the surface (null: the screen).
    void Draw(int32_t x, int32_t y, bool flip, int32_t layer, const CharaSpriteSurface* surface = nullptr);
    // The character's pattern (started when another one plays) at (x, y) in the colour, unflipped,
    // onto the surface (null: the screen); false when the slot is unset or the pattern does not exist.
    bool DrawPattern(int32_t pattern, int32_t x, int32_t y, uint32_t colour, int32_t layer,
                     const CharaSpriteSurface* surface = nullptr);
    // An index inside the motion list becomes current; restart plays it again from its start.
    void SetMotion(int32_t index, bool restart);
    // 1 when the character's menu patterns hold the pattern and it started, else 0.
    int32_t StartPattern(int32_t pattern);
    // One tick of the playing motion.
    void Step();
    void Release();
    void Reset();
    void Clear()
    {
        Release();
        Reset();
    }
    [[nodiscard]] bool Shows(int32_t chara, const CNetworkCharaRecord& other) const;
    [[nodiscard]] int32_t MotionCount() const { return int32_t(motions.size()); }
    // The borrowed character data, null while the slot is unset or the graphics went away.
    [[nodiscard]] CCharaDataSet* DataSet() const;

private:
    // The slot's palette in its look (a stock palette or the composed custom one).
    void DressInLook(CCharaDataSet& data);
    bool DrawPlaying(CCharaDataSet& data, int32_t x, int32_t y, bool flip, uint32_t colour, int32_t layer,
                     const CharaSpriteSurface* surface = nullptr);

    int32_t tableSide_ = 0;
};

class CNetworkCharaSlots {
public:
    static constexpr int32_t kPairOffsetX = 14;
    static constexpr int32_t kPairOffsetY = 4;

    bool set = false;
    int32_t charaNo = -1;
    CNetworkCharaRecord look;
    CNetworkCharaSpriteSlot first;
    CNetworkCharaSpriteSlot second;

    CNetworkCharaSlots() { Reset(); }

    void Set(int32_t chara, const CNetworkCharaRecord& newLook, int32_t tableSide);
    void Clear();
    void Reset();
    void ClearAndReset()
    {
        Clear();
        Reset();
    }
    // Once a frame: the set slots' animations advance.
    void RefreshPending();
    // The first slot alone at (x, y), or both slots beside each other, one layer above `layer`,
    // onto the surface (null: the screen).
    void Draw(int32_t x, int32_t y, int32_t side, int32_t layer, const CharaSpriteSurface* surface = nullptr);
    // The same motion for every slot that offers it.
    void SetMotion(int32_t index, bool restart);
    // Where slot 0 or 1 stands beside the other on side 0 or 1 (0 for other sides).
    [[nodiscard]] static int32_t PairOffsetX(int32_t side, int32_t slot);
    [[nodiscard]] static int32_t PairOffsetY(int32_t side, int32_t slot);
};
