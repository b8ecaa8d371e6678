/*
 * Fills, clears and copies the player and card records, building the larger ones from the smaller.
 * The Set methods clear their record first, so no field of the previous player or card survives,
 * while the rank setters overwrite just their own fields. Copying a name or a slot runs through
 * Set, which marks the result valid and returns the name's style to 0.
 */
#include "code/scene/networkmenucs/netmenurecords.h"

#include <cstring>

void CNetworkPlayerNameRef::Set(uint64_t user, bool warningName, bool highlightName, bool dimName)
{
    Clear();
    userId = user;
    warning = warningName ? 1 : 0;
    highlight = highlightName ? 1 : 0;
    dim = dimName ? 1 : 0;
    valid = 1;
}

// The records' copies always name a player, so clearing sets each field rather than copying a
// cleared record.
void CNetworkPlayerNameRef::Clear()
{
    valid = 0;
    userId = 0;
    warning = highlight = dim = 0;
    style = 0;
}

void CNetworkPlayerNameRef::CopyFrom(const CNetworkPlayerNameRef& other)
{
    // A copy names the source's player whatever its valid byte; the draw style is the copy's own.
    Set(other.userId, other.warning != 0, other.highlight != 0, other.dim != 0);
}

void CNetworkPlayerRef::Clear()
{
    valid = 0;
    rankGrade = rankStep = -1;
    name.Clear();
}

void SetNetworkPlayerRef(CNetworkPlayerRef& destination, const CNetworkPlayerNameRef& source, int32_t grade, int32_t step)
{
    // The source may be the destination's own name.
    const CNetworkPlayerNameRef name = source;
    // This also wipes destination.name, which is why the name was copied out first; assigning a
    // slot to itself relies on that.
    destination.Clear();
    destination.name = name;
    destination.rankGrade = grade;
    destination.rankStep = step;
    destination.valid = 1;
}

void CNetworkPlayerSlotRef::Set(const CNetworkPlayerNameRef& source, int32_t grade, int32_t step, int32_t statusValue)
{
    SetNetworkPlayerRef(player, source, grade, step);
    status = statusValue;
}

void CNetworkPlayerSlotRef::Clear()
{
    player.Clear();
    status = 0;
}

void CNetworkPlayerSlotRef::CopyFrom(const CNetworkPlayerSlotRef& other)
{
    Set(other.player.name, other.player.rankGrade, other.player.rankStep, other.status);
}

void CNetworkCardTitle::Set(const uint8_t (&titleKinds)[3], const int32_t (&titleValues)[3][3], const char* titleText)
{
    // The zeroed text supplies the terminator, since the copy below leaves it out. The arguments
    // must not point into this title, which is wiped before they are read.
    Clear();
    std::memcpy(kinds, titleKinds, sizeof kinds);
    std::memcpy(values, titleValues, sizeof values);
    if (titleText == nullptr) return;
    // The count stops at 256, so a result of 256 means no terminator was found within the buffer's
    // size; a 255-byte title still fits whole.
    size_t length = strnlen(titleText, kTextBytes);
    if (length >= size_t(kTextBytes)) {
        // A longer title keeps 255 bytes and never ends inside a multi-byte character.
        length = kTextBytes - 1;
        while (length > 0 && (uint8_t(titleText[length]) & 0xC0u) == 0x80u) --length;
    }
    std::memcpy(text, titleText, length);
}

void CNetworkCardData::Set(const int32_t (&cardParts)[4], const CNetworkCardTitle& cardTitle,
                           const CNetworkPlayerSlotRef& cardPlayer, uint8_t cardFlag)
{
    Clear();
    std::memcpy(parts, cardParts, sizeof parts);
    title = cardTitle;
    // The slot's own assignment makes the player valid even if cardPlayer was cleared, giving user
    // 0 with rank -1, -1.
    player = cardPlayer;
    flag = cardFlag;
}

void CNetworkCardData::Clear()
{
    for (int32_t& part : parts) part = 0;
    title.Clear();
    player.Clear();
    flag = 0;
}

void CNetworkCardData::ClearPlayer()
{
    title.Clear();
    player.Clear();
}

// Leaves the valid byte and the name alone, so ranking a cleared card does not make its player
// valid.
void CNetworkCardData::SetRank(int32_t grade, int32_t step)
{
    player.player.rankGrade = grade;
    player.player.rankStep = step;
}

void CNetworkCardEntry::Set(int32_t first, int32_t second, const CNetworkCardData& cardData)
{
    Clear();
    values[0] = first;
    values[1] = second;
    card = cardData;
}

void CNetworkCardEntry::Clear()
{
    values[0] = values[1] = 0;
    card.Clear();
}

void CNetworkCardEntry::SetValueAndRank(int32_t second, int32_t grade, int32_t step)
{
    values[1] = second;
    card.SetRank(grade, step);
}

// The first value and `last` keep what Set gave them.
void CNetworkCardEntryEx::SetValuesAndRank(int32_t second, int32_t third, int32_t fourth, int32_t grade, int32_t step)
{
    values[1] = second;
    values[2] = third;
    values[3] = fourth;
    card.SetRank(grade, step);
}

void CNetworkCardEntryEx::Set(const int32_t (&firstValues)[4], const CNetworkCardData& cardData, int32_t lastValue)
{
    Clear();
    std::memcpy(values, firstValues, sizeof values);
    card = cardData;
    last = lastValue;
}

void CNetworkCardEntryEx::Clear()
{
    for (int32_t& value : values) value = 0;
    card.Clear();
    last = 0;
}
