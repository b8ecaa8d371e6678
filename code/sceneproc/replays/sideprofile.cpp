/*
 * Fills the player-result record that GetSidePlayerResult gives for a side, one aspect per call.
 * ApplyProfileSummary zeroes the display name, so SetSideName has to come after it for a name to
 * remain. The name and account setters both clear hasAccount when given nothing usable.
 */
#include "code/sceneproc/replays/sideprofile.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "code/playerresult/playerresult.h"

namespace {

constexpr int32_t kFirstCustomColour = 42;
constexpr int32_t kCustomColourSlots = 8;

// The number and its text are written together so that they agree; snprintf cuts the text to the
// field's size and ends it with a null.
void StoreAccount(CPlayerResult& record, uint64_t id, int32_t extra)
{
    record.accountId = id;
    record.accountAux = extra;
    std::snprintf(record.accountIdText, sizeof record.accountIdText, "%" PRIu64, id);
}

}  // namespace

void ResetSideProfile(int32_t side)
{
    CPlayerResult& record = GetSidePlayerResult(side);
    record.Setup();
    ++record.setupCount;
    record.inUse = 1;
}

void SetSideName(int32_t side, const char* name)
{
    CPlayerResult& record = GetSidePlayerResult(side);
    if (name == nullptr || name[0] == '\0') {
        record.hasAccount = 0;
        std::memset(record.displayName, 0, sizeof record.displayName);
        return;
    }
    record.SetPlayerName(name);
}

void SetSideAccount(int32_t side, uint64_t accountId, int32_t extra)
{
    CPlayerResult& record = GetSidePlayerResult(side);
    if (accountId != 0) {
        StoreAccount(record, accountId, extra);
        return;
    }
    // The extra word is dropped for id 0, and the text becomes "0" rather than empty.
    StoreAccount(record, 0, 0);
    record.hasAccount = 0;
}

void ApplyProfileSummary(int32_t side, const SIDE_PROFILE_SUMMARY& summary)
{
    CPlayerResult& record = GetSidePlayerResult(side);
    std::memset(record.displayName, 0, sizeof record.displayName);
    record.SetComment(summary.comment.c_str());
    for (uint32_t k = 0; k < 4; ++k) record.SetProfileSlot(k, summary.profile[k]);
    for (int32_t k = 0; k < 3; ++k) {
        record.SetInfoLineKind(k, summary.decorationKinds[size_t(k)]);
        for (int32_t w = 0; w < 3; ++w) record.infoLineParams[k][w] = summary.decorationWords[size_t(k)][size_t(w)];
    }
    record.SetCharaEntryValues(summary.chara, summary.entryValues[0], summary.entryValues[1]);
    record.SetCharaPlayCount(summary.chara, summary.playCount);
    // Colour numbers 42 to 49 map to slots 0 to 7: 44 gives slot 2, while 50 gives 8 and 41 gives
    // -1, which both leave the record's colour table untouched.
    const int32_t slot = summary.colorNumber - kFirstCustomColour;
    if (slot < 0 || slot >= kCustomColourSlots) return;
    // Another player's colour is the record's one definition: the table is cleared around it.
    record.ClearCustomColours();
    // Only six words come from the summary; the last two of the eight stay zero.
    int32_t values[8] = {};
    std::copy(summary.colorWords.begin(), summary.colorWords.end(), values);
    record.SetCustomColour(summary.chara, slot, values);
}
