// The colour-edit information as the online menus read it (which palette indexes make up each of a
// character's seven recolourable parts) and the palette composer of an avatar: the stock colours of
// a base colour with each part taken from another colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "code/loadcharaset/colourcompose.h"

class ITableSource;
struct CNetworkAvatarData;

constexpr int32_t kNetworkColorEditCharas = 64;
constexpr int32_t kNetworkColorEditEntries = 8;
constexpr int32_t kNetworkColorEditParts = 7;

class CNetworkColorEditInfo {
public:
    struct Entry {
        int32_t start = 0;
        int32_t count = 0;
    };

    // Reads the table `coloreditinfo` of the source's root: per character "chara%02d" up to eight
    // elements, each its ViewNo (0 when missing or not an integer) followed by its List. Always 1.
    int32_t Read(ITableSource& source);
    void Clear();

    // The List length of part p (0-6) of character c; 0 outside the store.
    [[nodiscard]] int32_t GetPartValueCount(int32_t chara, int32_t part) const;
    // The k-th List value of part p of character c; 0 outside the store or the list.
    [[nodiscard]] int32_t GetPartValue(int32_t chara, int32_t part, int32_t k) const;
    // Part p's List values (without ViewNo); empty when the entry holds fewer than two values.
    [[nodiscard]] std::vector<int32_t> GetPartList(int32_t chara, int32_t part) const;
    [[nodiscard]] const Entry& GetEntry(int32_t chara, int32_t element) const;
    [[nodiscard]] const std::vector<int32_t>& Values() const { return values_; }

private:
    std::array<std::array<Entry, kNetworkColorEditEntries>, kNetworkColorEditCharas> entries_{};
    std::vector<int32_t> values_;
};

CNetworkColorEditInfo& GetNetworkColorEditInfo();
// Reads "./grpdat/coloredit/coloreditinfo.txt" in a temporary script VM into the store; a missing
// file or a script that does not compile or run leaves the store as it was.
void LoadNetworkColorEditInfo();

// The base colour and the seven part colours of an avatar.
struct CNetworkAvatarColors {
    std::array<int32_t, 8> values{};

    [[nodiscard]] int32_t Get(int32_t i) const { return i >= 0 && i < 8 ? values[size_t(i)] : 0; }
    void Set(int32_t i, int32_t value)
    {
        if (i >= 0 && i < 8) values[size_t(i)] = value;
    }
    void Clear() { values.fill(0); }
};

class CNetworkAvatarPalette {
public:
    CNetworkAvatarColors colors;

    // Colours cleared and every list emptied. An avatar's set-up builds its composer afresh, so
    // nothing needs to reset a composer between two avatars.
    void Reset();
    bool SetSource(CCharaPalette* source);
    void SetPartList(int32_t part, const std::vector<int32_t>& indexes);
    void ClearPartList(int32_t part);
    [[nodiscard]] const std::vector<int32_t>& GetPartListOf(int32_t part) const;
    // The part lists of a character from the colour-edit information.
    void FillPartLists(const CNetworkColorEditInfo& info, int32_t chara);
    // The base colour's eight sub-palettes of each bank (the source's current palette unless
    // selectBase), then every part whose colour differs from the base and whose list is not empty
    // into sub-palette 0 of both banks at the listed indexes. False without a source or palettes.
    bool Compose(bool selectBase);

    // Palette i: bank A 0-7, then bank B 0-7.
    [[nodiscard]] const CCharaPalette::Row& GetPalette(int32_t i) const { return builder_.GetBlock(i); }
    [[nodiscard]] CCharaPalette* GetSource() const { return builder_.GetPaletteSet(); }

private:
    ColorEditPaletteBuilder builder_;
};

// Shows one of an avatar's stock colours: the sixteen sub-palettes (bank A 0-7, bank B 0-7) of the
// chosen colour of the avatar's palettes.
class CCharaPaletteBinding {
public:
    CNetworkAvatarData* holder = nullptr;
    CCharaPalette* source = nullptr;
    std::array<const CCharaPalette::Row*, 16> palettes{};

    // The holder and its palettes; nothing for null.
    void Attach(CNetworkAvatarData* avatar);
    // A colour below the palette count becomes current (others keep the current one); the
    // pointers then follow the current colour, all null for palettes of count 0. False without a
    // source.
    bool Select(int32_t colour);
};
