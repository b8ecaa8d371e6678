// The plain records in which the online menus hand players and their cards from screen to screen:
// a player named by storefront user id with the colour flags of the name, the player's rank, and
// the data a player card is drawn from. They own nothing and are copied by value; a copy always
// names a player (even a cleared one, user 0) and never carries the source's draw style, so a
// reader that must skip empty slots tests the valid byte before it copies.
#pragma once

#include <cstdint>

// Which storefront user to show and how to colour the name (highlight wins over warning; dim
// halves the colour).
struct CNetworkPlayerNameRef {
    uint8_t valid = 0;
    uint64_t userId = 0;
    uint8_t warning = 0;
    uint8_t highlight = 0;
    uint8_t dim = 0;
    // 0 plain, 1 the larger name style.
    uint32_t style = 0;

    CNetworkPlayerNameRef() = default;
    CNetworkPlayerNameRef(const CNetworkPlayerNameRef& other) { CopyFrom(other); }
    CNetworkPlayerNameRef& operator=(const CNetworkPlayerNameRef& other)
    {
        CopyFrom(other);
        return *this;
    }

    void Set(uint64_t user, bool warningName, bool highlightName, bool dimName);
    void Clear();

private:
    void CopyFrom(const CNetworkPlayerNameRef& other);
};

// A player with the rank grade and step the caller knows (-1, -1 when cleared).
struct CNetworkPlayerRef {
    uint8_t valid = 0;
    int32_t rankGrade = -1;
    int32_t rankStep = -1;
    CNetworkPlayerNameRef name;

    void Clear();
};

// Clears `destination`, then names the source's player (valid whatever the source's valid byte)
// with the grade and step.
void SetNetworkPlayerRef(CNetworkPlayerRef& destination, const CNetworkPlayerNameRef& source, int32_t grade,
                         int32_t step);

// A player reference with one number of the record that keeps it (a card's, a list entry's).
struct CNetworkPlayerSlotRef {
    CNetworkPlayerRef player;
    int32_t status = 0;

    CNetworkPlayerSlotRef() = default;
    CNetworkPlayerSlotRef(const CNetworkPlayerSlotRef& other) { CopyFrom(other); }
    CNetworkPlayerSlotRef& operator=(const CNetworkPlayerSlotRef& other)
    {
        CopyFrom(other);
        return *this;
    }

    void Set(const CNetworkPlayerNameRef& source, int32_t grade, int32_t step, int32_t statusValue);
    void Clear();

private:
    void CopyFrom(const CNetworkPlayerSlotRef& other);
};

// A card's title block: three title bytes, three triples of values and the title text.
struct CNetworkCardTitle {
    static constexpr int32_t kTextBytes = 256;

    uint8_t kinds[3] = {};
    int32_t values[3][3] = {};
    char text[kTextBytes] = {};

    // `titleText` (null: empty) keeps at most 255 bytes, cut before a broken multi-byte character.
    void Set(const uint8_t (&titleKinds)[3], const int32_t (&titleValues)[3][3], const char* titleText);
    void Clear() { *this = CNetworkCardTitle(); }
};

// Everything a player card is drawn from: the four card parts, the title block, the player with
// the player's rank grade and step, and a flag byte.
struct CNetworkCardData {
    int32_t parts[4] = {};
    CNetworkCardTitle title;
    CNetworkPlayerSlotRef player;
    uint8_t flag = 0;

    void Set(const int32_t (&cardParts)[4], const CNetworkCardTitle& cardTitle, const CNetworkPlayerSlotRef& cardPlayer,
             uint8_t cardFlag);
    void Clear();
    // The title block and the player cleared (rank -1, -1); the card parts and the flag stay.
    void ClearPlayer();
    // The card player's rank grade and step.
    void SetRank(int32_t grade, int32_t step);
};

// A player match's card: the member's seat and room place, then the card.
struct CNetworkCardEntry {
    int32_t values[2] = {};
    CNetworkCardData card;

    void Set(int32_t first, int32_t second, const CNetworkCardData& cardData);
    void Clear();
    // The second value and the card player's rank, as the player's current choices give them.
    void SetValueAndRank(int32_t second, int32_t grade, int32_t step);
};

// A rank match's card: a flag (clear when the next word holds the side's line grade), that grade,
// two words the match layer keeps, the card, and one more such word.
struct CNetworkCardEntryEx {
    int32_t values[4] = {};
    CNetworkCardData card;
    int32_t last = 0;

    void Set(const int32_t (&firstValues)[4], const CNetworkCardData& cardData, int32_t lastValue);
    void Clear();
    // Values 2 to 4 and the card player's rank, as the player's current choices give them.
    void SetValuesAndRank(int32_t second, int32_t third, int32_t fourth, int32_t grade, int32_t step);
};
