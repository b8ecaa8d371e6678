// The room's match entry in the online profile: while a room match is uploaded, the profile shows
// the entry and character records the room keeps (its temporary entry, taken when the room
// opened), and the profile's own come back afterwards. The program's room does this for the match
// layer's profile upload and for the online menus' session end.
#include "network/match/matchsession.h"
#include "network/profile/shownrecords.h"
#include "network/room/networkroom.h"

void CNetworkRoom::RestoreSavedMatchEntry()
{
    std::lock_guard lock(mutex_);
    CNetworkPlayerProfile& profile = *localProfile_;
    // Nothing of an earlier swap is put back by this one.
    savedEntry_.Reset();
    for (CNetworkCharaRecord& record : savedCharaRecords_) record.Clear();
    swapHadEntry_ = temporaryEntry_.valid != 0 ? 1 : 0;
    if (swapHadEntry_) {
        savedEntry_.CopyFrom(profile.entry, true);
        profile.entry.CopyFrom(temporaryEntry_, true);
    }
    for (int32_t c = 0; c < kProfileCharas; ++c) {
        if (!charaRecords_[size_t(c)].valid) continue;
        savedCharaRecords_[size_t(c)] = profile.charaRecords[c];
        profile.charaRecords[c].Set(charaRecords_[size_t(c)].colourSlot, charaRecords_[size_t(c)].colourValues);
    }
    if (swapHadEntry_) EvaluateProfileAttribute(true, 0, -1, profile);
    entrySwapMark_ = 1;
}

void CNetworkRoom::PutBackSavedMatchEntry()
{
    std::lock_guard lock(mutex_);
    CNetworkPlayerProfile& profile = *localProfile_;
    if (savedEntry_.valid) profile.entry.CopyFrom(savedEntry_, true);
    for (int32_t c = 0; c < kProfileCharas; ++c) {
        if (savedCharaRecords_[size_t(c)].valid) profile.charaRecords[c] = savedCharaRecords_[size_t(c)];
    }
    if (swapHadEntry_) EvaluateProfileAttribute(true, 0, -1, profile);
    // Put back once: a second call leaves the profile as it is now.
    savedEntry_.Reset();
    for (CNetworkCharaRecord& record : savedCharaRecords_) record.Clear();
    swapHadEntry_ = 0;
    entrySwapMark_ = 0;
}

void RestoreSavedMatchEntry() { GetNetworkRoom().RestoreSavedMatchEntry(); }
void PutBackSavedMatchEntry() { GetNetworkRoom().PutBackSavedMatchEntry(); }
bool IsMatchEntrySwapped() { return GetNetworkRoom().EntrySwapMark(); }
