/*
 * Turns the choices of the player-match menus and the local player's values into the records that
 * create or search for a room. CreateRuleWords and RoomSearchRequestValues lay the choices out in
 * arrays where the position gives each word its meaning, and the builders copy or index those
 * arrays, so an element that moves must move on both sides. BuildRoomAfterRoomBattle does the same
 * without a menu, from the copies kept of the two who fought. Room names, comments and keywords go
 * through CopyWholeCharacters before they reach a record.
 */
#include "code/scene/networkmenucs/playermatch/playermatchrequests.h"

#include <cstring>
#include <iterator>

#include "code/toolfunc/wordfilter.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "network/match/matchrecords.h"
#include "network/match/networkversion.h"
#include "network/match/sessionsearch.h"
#include "network/profile/networkprofile.h"
#include "network/room/networkroom.h"
#include "platform/storefront/npaccount.h"
#include "platform/system/rtctick.h"

namespace {

// A match entry record's colours: its colour slot and six values after the character.
void SetEntryColours(const std::array<int32_t, 8>& entry, CNetworkCharaRecord& colours)
{
    colours.valid = 1;
    colours.colourSlot = entry[1];
    // Elements 2 to 7 are copied, so colourValues needs room for six.
    std::copy(entry.begin() + 2, entry.end(), colours.colourValues);
}

// The create menu's rows by what they hold.
enum CreateRow : int32_t {
    // These are indexes into PlayerMatchCreateRows, so a row inserted in the menu shifts the
    // numbers of those after it.
    kRowRoomSize = 3, kRowRankLimit = 4, kRowRuleA = 5, kRowRuleB = 6, kRowRuleC = 7, kRowRounds = 8,
    kRowRuleD = 9, kRowSeries = 10, kRowRuleE = 11, kRowRuleF = 12, kRowRuleG = 13
};

// The word a room shows after its experience flag.
constexpr int32_t kRoomWordAfterFlag = 5;

}  // namespace

// Takes a snapshot: the profile and the server time are read at the call, so the values should be
// fetched anew for each request that is to carry the current time.
PlayerMatchLocalValues CurrentPlayerMatchLocalValues()
{
    const CNetworkPlayerProfile& profile = GetLocalProfile();
    PlayerMatchLocalValues local;
    local.profileA = profile.stored.memberWords[0];
    local.profileB = profile.stored.memberWords[1];
    local.counter1 = profile.disconnectCount;
    local.counter2 = profile.matchCount;
    local.accountId = profile.accountId;
    local.entry = PlayerMatchEntryWords(profile.entry);
    local.networkVersion = GetNetworkVersion();
    local.countryWord = profile.regionCode;
    CRtcTick now;
    now.SetServerTime();
    local.serverTime = now.utcSeconds;
    return local;
}

std::array<int32_t, 8> PlayerMatchEntryWords(const CNetworkEntryRecord& entry)
{
    // The two braced values leave the other six at zero until the copy fills them. The array holds
    // eight words, so the record may have six colour values at most.
    std::array<int32_t, 8> words{entry.charaIndex, entry.colourSlot};
    std::copy(std::begin(entry.entryColourValues), std::end(entry.entryColourValues), words.begin() + 2);
    return words;
}

int32_t ReversedRankOption(int32_t option)
{
    // Turns the order of options 1 to 4 around, so 1 becomes 4 and 3 becomes 2. Zero and anything
    // out of range give 0, and applying it twice returns the option.
    return option >= 1 && option <= 4 ? 5 - option : 0;
}

// The order is that of the settings' rules array, which takes the words as they stand.
// BuildRoomCreateRequest also reads words 0, 2 and 5 again for the draft.
std::array<int32_t, 17> CreateRuleWords(const PlayerMatchCreateRows& rows, const PlayerMatchLocalValues& local)
{
    // Series options 1 and 2 are sent as 2 and 3 and any other as 1; rounds options 0, 1 and 2 are
    // sent as 1, 2 and 3 and any other as 2.
    const int32_t series = rows[kRowSeries];
    const int32_t rounds = rows[kRowRounds];
    return {rows[kRowRoomSize],
            0,
            rows[kRowRuleA],
            local.profileA,
            local.profileB,
            ReversedRankOption(rows[kRowRankLimit]),
            rows[kRowRuleC],
            rows[kRowRuleF],
            rows[kRowRuleG],
            rows[kRowRuleB],
            rows[kRowRuleD],
            series == 1 || series == 2 ? series + 1 : 1,
            rows[kRowRuleE],
            rounds >= 0 && rounds <= 2 ? rounds + 1 : 2,
            0,
            1,
            local.connectionGrade};
}

// Copies as much of the text as fits along with its closing zero, without cutting a two-byte
// character in half. A null text gives an empty one. The text must not lie inside the output,
// which is cleared before it is read.
void CopyWholeCharacters(const char* text, char* out, size_t capacity)
{
    if (capacity == 0) return;
    // Clearing the whole buffer supplies the closing zero and leaves no old bytes behind the text.
    std::memset(out, 0, capacity);
    if (text == nullptr) return;
    const int codePage = GetWordFilter().GetCodePageType();
    size_t at = 0;
    while (text[at] != '\0') {
        // A lead byte right before the end counts as one byte, so the walk cannot step over the
        // closing zero.
        const size_t width = IsLeadByte(uint8_t(text[at]), codePage) && text[at + 1] != '\0' ? 2 : 1;
        // One byte is kept for the zero. With a capacity of 4 and a text of one single-byte and
        // two double-byte characters, the length goes 1, then 3, and stops because 3 + 2 is more
        // than 3.
        if (at + width > capacity - 1) break;
        at += width;
    }
    std::memcpy(out, text, at);
}

void BuildRoomCreateRequest(const PlayerMatchCreateRows& rows, const char* roomName, const char* comment,
                            const PlayerMatchLocalValues& local, CPlayerMatchRoomSettings& settings,
                            CRoomSettingDraft& draft)
{
    // Both records are reset before they are filled, so nothing of an earlier room remains in the
    // fields not set here.
    settings.Reset();
    const std::array<int32_t, 17> words = CreateRuleWords(rows, local);
    std::copy(words.begin(), words.end(), settings.rules);
    // The buffer has the size of the record's own name, so the cut falls between characters before
    // SetRoomName gets the text.
    char name[sizeof settings.name];
    CopyWholeCharacters(roomName, name, sizeof name);
    settings.SetRoomName(name);
    char accountText[64] = {};
    FormatAccountIdText(local.accountId, accountText);
    settings.SetOwner(SetAccountIdRecord(local.accountId, 0), accountText);
    settings.flagA = ProfileDisconnectFlag(local.counter1, local.counter2);
    settings.wordA = kRoomWordAfterFlag;
    settings.dataVersion = local.networkVersion;
    // The owner is the first of the play order, with its colours; the other eight places are empty.
    settings.memberWords[0] = int16_t(local.entry[0]);
    SetEntryColours(local.entry, settings.memberColours[0]);
    for (int i = 1; i < CPlayerMatchRoomSettings::kMembers; ++i) settings.memberWords[i] = -1;
    settings.roomRegion = local.countryWord;
    settings.roomSerial = uint64_t(local.serverTime);

    draft.Reset();
    char text[sizeof draft.name];
    CopyWholeCharacters(comment, text, sizeof text);
    // The room size row counts from 0 and the draft takes the option plus 2, so option 0 gives 2
    // and option 7 gives 9. Rule A and the rank limit come from the converted words, which keeps
    // the draft in step with the settings.
    draft.Set(0, words[0] + 2, 0, words[2], local.profileA, words[5], kRoomWordAfterFlag, 0, 1, local.networkVersion, text);
}

// The owner's identity, counters and both entries come from the copy, while the version, region
// and time are the current local ones. No menu is involved, so the other rule words are fixed
// here.
void BuildRoomAfterRoomBattle(const PlayerMatchOwnerCopy& copy, int32_t matchKind, const PlayerMatchLocalValues& local,
                              CPlayerMatchRoomSettings& settings, CRoomSettingDraft& draft)
{
    settings.Reset();
    const std::array<int32_t, 17> words{0, 0, 0, copy.profileA, copy.profileB, 0, 0, 0, 4, 0, 10, 2, 2, 2, 0,
                                        matchKind, 0};
    std::copy(words.begin(), words.end(), settings.rules);
    settings.SetRoomName("");
    char accountText[64] = {};
    FormatAccountIdText(copy.accountId, accountText);
    settings.SetOwner(SetAccountIdRecord(copy.accountId, 0), accountText);
    settings.flagA = ProfileDisconnectFlag(copy.counter1, copy.counter2);
    settings.wordA = copy.storedWord;
    settings.dataVersion = local.networkVersion;
    // The two who fought stand first in the play order, each with its colours; the rest is empty.
    const std::array<const std::array<int32_t, 8>*, 2> entries{&copy.entry, &copy.otherEntry};
    // Every place is emptied first, and the loop below then fills the first two.
    for (int i = 0; i < CPlayerMatchRoomSettings::kMembers; ++i) {
        settings.memberWords[i] = -1;
        settings.memberColours[i].Clear();
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::array<int32_t, 8>& entry = *entries[i];
        settings.memberWords[i] = int16_t(entry[0]);
        SetEntryColours(entry, settings.memberColours[i]);
    }
    settings.roomRegion = local.countryWord;
    settings.roomSerial = uint64_t(local.serverTime);

    // The record's words in their order: two members, the full rank range, the owner's value A,
    // its stored word and the match kind; no text.
    draft.Reset();
    draft.rankRangeKind = words[3];
    draft.ruleB = 0;
    draft.ruleC = copy.storedWord;
    draft.ruleD = 0;
    draft.ruleE = matchKind;
    draft.dataVersion = local.networkVersion;
}

std::array<int32_t, 16> RoomSearchRequestValues(const PlayerMatchSearchValues& search, const PlayerMatchLocalValues& local)
{
    // Search values are numbered from 1 here, so value(4) reads search[3].
    const auto value = [&search](int number) { return search[size_t(number - 1)]; };
    // With search values that begin 0, 3, 0, the second value 3 is sent as rank 5 - 3 = 2 and the
    // third stays 0.
    return {0,
            value(4),
            local.profileA,
            ReversedRankOption(value(2)),
            ReversedRankOption(value(3)),
            value(1),
            kRoomWordAfterFlag,
            value(7),
            value(8),
            value(5),
            value(6),
            value(9),
            local.networkVersion,
            0,
            value(10),
            local.countryWord};
}

void BuildRoomSearchRequest(const PlayerMatchSearchValues& search, const char* keyword,
                            const PlayerMatchLocalValues& local, CRoomSettingDraft& draft)
{
    const std::array<int32_t, 16> v = RoomSearchRequestValues(search, local);
    // The request's fields in the order of its values; the keyword keeps 31 bytes and its zero.
    CRoomSettingDraft::Search fields;
    // The first two fields are narrower than the array's words: only the low 8 and 16 bits are
    // kept.
    fields.searchFlagA = uint8_t(v[0]);
    fields.searchWord = uint16_t(v[1]);
    fields.searchRoomKind = v[2];
    fields.rankMode = v[3];
    fields.rankValue = v[4];
    fields.ruleBFilter = v[5];
    fields.searchWordB = v[6];
    fields.searchWordC = v[7];
    fields.searchWordD = v[8];
    fields.searchWordE = v[9];
    fields.searchWordF = v[10];
    fields.searchVersion = v[12];
    fields.memberFilter = v[14];
    // The indexes do not run in order at the end: the keyword flag is word 11, although it is set
    // after words 12 and 14.
    fields.keywordFlag = v[11];
    char text[32];
    CopyWholeCharacters(keyword, text, sizeof text);
    draft.SetSearch(fields, text);
}
