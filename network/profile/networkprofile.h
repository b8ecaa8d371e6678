// The online player profile: identity and card values, the three shown records, rank and points,
// online statistics per own and opposing character, recent results, the match log, the chosen
// colours and the current match entry; with its cloud blob, its snapshot form and the two images
// that peers exchange. Every layout is big-endian and read within the bytes given.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/bytestream.h"
#include "network/profile/networkmatchlog.h"
#include "platform/storefront/npaccount.h"

constexpr int kProfileCharas = 29;  // 0-26 characters, 27 all, 28 random
constexpr int kProfileTotalIndex = 27;
constexpr int kProfileRandomIndex = 28;

struct CNetworkEntryRecord {
    static constexpr size_t kShortBytes = 54;
    static constexpr size_t kExtendedBytes = 80;

    uint8_t valid = 0;
    int32_t charaIndex = -1;
    int32_t colourSlot = -1;
    int32_t entryColourValues[6] = {-1, -1, -1, -1, -1, -1};
    int32_t stageIndex = 0;
    uint8_t stageRandom = 0;
    uint8_t bgmFollowsStage = 1;
    int32_t bgmIndex = -1;
    uint8_t bgmFlag = 0;
    uint32_t packedOptions = 0;
    uint8_t dirty = 0;
    uint64_t availMask1 = 0;
    uint64_t availMask2 = 0;
    uint32_t secretCharaFlagA = 0;
    uint32_t secretCharaFlagB = 0;
    uint16_t ready = 0;

    void Reset();
    void CopyFrom(const CNetworkEntryRecord& source, bool withExtended);
    void Write(bytes::SpanWriter& writer, bool withExtended) const;
    void Read(bytes::ByteReader& reader, bool withExtended);
    // Sets the stage; when bgmFollowsStage is set the music returns to the stage's own.
    void SetStage(int32_t stage);
    // The local publishing rules (localpublish.cpp): the two availability masks from the save
    // data's flags, and the repair of a character or colour this machine cannot offer.
    void ComputeMasks();
    void ClearMasks();
    void Validate();
};

struct CNetworkCharaRecord {
    static constexpr size_t kWireBytes = 14;

    uint8_t valid = 0;
    int32_t colourSlot = 0;
    int32_t colourValues[6] = {};

    void Set(int32_t slot, const int32_t values[6]);
    void Clear() { *this = CNetworkCharaRecord(); }
    [[nodiscard]] bool Equals(const CNetworkCharaRecord& other) const;
    void Write(bytes::SpanWriter& writer) const;
    void Read(bytes::ByteReader& reader);
};

struct CNetworkRecentResults {
    uint8_t bits[13] = {};
    uint32_t count = 0;
    uint32_t wins = 0;

    void Clear() { *this = CNetworkRecentResults(); }
    void CopyFrom(const CNetworkRecentResults& other) { *this = other; }
    // Records a result as the newest (1 = win); keeps the newest 100.
    void Push(bool win);
};

struct CharaVersusRow {
    uint32_t rating = 0;
    uint32_t played[kProfileCharas] = {};
    uint32_t won[kProfileCharas] = {};
    uint32_t streak[kProfileCharas] = {};
    uint32_t bestStreak[kProfileCharas] = {};
    uint32_t monthPlayed[kProfileCharas] = {};
    uint32_t monthWon[kProfileCharas] = {};
};

struct NetworkProfileStored {
    uint32_t formatVersion = 0;
    uint32_t formatReserved = 0;
    uint64_t storedAccountId = 0;
    int32_t storedCardValues[4] = {};
    uint8_t storedShownKinds[3] = {};
    uint32_t storedShownValues[3][3] = {};
    char storedName[64] = {};
    uint16_t periodYear = 0;
    uint16_t periodMonth = 0;
    int32_t rank = 0;
    int32_t rankPoints = 0;
    int32_t subRank = 0;
    int32_t frameRateGrade = 0;
    int32_t memberWords[2] = {};
    uint32_t storedWord = 0;
    uint8_t matchFlag = 0;
    int32_t matchValue = 0;
    int32_t sessionValue = 0;
    uint64_t lastOpponentId = 0;
    uint32_t kindTotals[kProfileCharas][3] = {};
    CharaVersusRow versusStats[kProfileCharas];
    uint32_t thirdKindPlayed[kProfileCharas] = {};
};

class CNetworkPlayerProfile {
public:
    static constexpr size_t kCloudBufferBytes = 102400;
    static constexpr size_t kCloudBlobBytes = 74338;
    static constexpr size_t kSnapshotBytes = 21423;
    static constexpr size_t kHeaderImageBytes = 177;
    static constexpr size_t kStatsImageBytes = 20874;

    CNetworkPlayerProfile();
    void Clear();
    void CopyFrom(const CNetworkPlayerProfile& source);

    // Writes the cloud blob into a zeroed buffer of kCloudBufferBytes (version 2, reserved 0).
    void Serialize(uint8_t* buffer) const;
    // Reads a cloud blob of the given size (a short one reads as zero-filled). A blob whose values
    // are out of range is refused (logged) and the profile stays as it was.
    bool Deserialize(const uint8_t* blob, size_t size);

    size_t WriteHeaderImage(bytes::SpanWriter& writer, bool hideName) const;
    size_t WriteStatsImage(bytes::SpanWriter& writer) const;
    // 0 (logged, nothing changed) when the image is short or out of range.
    size_t ReadHeaderImage(bytes::ByteReader& reader);
    size_t ReadStatsImage(bytes::ByteReader& reader);
    void WriteSnapshot(bytes::SpanWriter& writer) const;
    bool ReadSnapshot(bytes::ByteReader& reader);

    void GetAccountId(CNpAccountId* out) const { *out = SetAccountIdRecord(accountId, 0); }
    void GetStoredAccountId(CNpAccountId* out) const { *out = SetAccountIdRecord(stored.storedAccountId, 0); }
    void GetLastOpponentId(CNpAccountId* out) const { *out = SetAccountIdRecord(stored.lastOpponentId, 0); }
    CNetworkCharaRecord* GetCharaRecord(int index);
    // Sets shown record k (0-2) and its stored copy (shownrecords.cpp).
    void SetShownRecord(int k, uint8_t kind, uint32_t value1, uint32_t value2, uint32_t value3);
    // Copies 132 header bytes (account id, card values, shown records, name, header tag; big-endian)
    // over the header and zeroes both counters and the character bytes; the region and the stored
    // section stay. Fewer bytes are refused (logged) and change nothing (localpublish.cpp).
    static constexpr size_t kHeaderBytes = 132;
    bool SetHeaderBytes(const uint8_t* bytes, size_t size);
    CNetworkRecentResults* GetRecentResults(int index);
    [[nodiscard]] uint64_t MemberWords() const
    {
        return uint64_t(uint32_t(stored.memberWords[0])) | uint64_t(uint32_t(stored.memberWords[1])) << 32;
    }

    // Statistics and rank (networkstats.cpp).
    [[nodiscard]] bool CheckCounterRatio() const;
    [[nodiscard]] int32_t GetRankClass() const;
    void StepRankUp();
    void StepRankDown();
    void RaiseRank();
    void SetRankWords(int32_t rank, int32_t points, int32_t subRank);
    void ApplyRankMatch(int side, int32_t ownRank, int32_t opponentRank, bool win);
    void AddMatchPlayed(int c, bool ownRandom, int o, bool opponentRandom, bool win);
    void AddMatchStreaks(int c, bool ownRandom, int o, bool opponentRandom, bool win);
    void AddMonthlyMatch(int c, bool ownRandom, int o, bool opponentRandom, bool win);
    void AddKindTotals(int c, bool win);
    void AddKindStreak(int c, bool win);
    void AddThirdKind(int c);
    void SetCharaRating(int c, uint32_t value);
    void SetPeriodNow();
    void ClearMonthlyStats();
    void FillVersusStats(uint32_t played, uint32_t won, uint32_t streak);
    [[nodiscard]] uint64_t GetTotalMatches(int c) const;
    [[nodiscard]] int FindFavouriteChara() const;
    [[nodiscard]] int FindBestRatedChara() const;
    [[nodiscard]] uint32_t GetBestRating() const;
    [[nodiscard]] uint32_t IsThirdKindPlayed(int c) const { return c < 0 || c >= kProfileCharas ? 0 : stored.thirdKindPlayed[c]; }

    int64_t disconnectCount = 0;
    int64_t matchCount = 0;
    uint16_t regionCode = 0;
    uint64_t accountId = 0;
    int32_t cardValues[4] = {};
    uint8_t shownKinds[3] = {};
    uint32_t shownValues[3][3] = {};
    char name[64] = {};
    uint32_t headerTag = 0;
    uint8_t charaBytes[kProfileCharas] = {};
    NetworkProfileStored stored;
    int64_t cloudTime = 0;
    int32_t bandwidthGrade = -1;
    CNetworkEntryRecord entry;
    CNetworkCharaRecord charaRecords[kProfileCharas];
    CNetworkRecentResults recentResults[kProfileCharas];
    CNetworkMatchLog matchLog;
    uint32_t tailValues[16] = {};
};

// The signed-in player's profile and the two sides' copies, which belong to the match session
// context (GetNetworkProfiles): each match has its own, so two copies of the game in one process
// never see each other's.
struct CNetworkProfiles {
    // Takes a stamp no other record has shown.
    CNetworkProfiles();

    CNetworkPlayerProfile profiles[3];
    // Stamped anew each time one of the three is handed out (ProfilesHandOutSerial).
    std::atomic<uint64_t> handOutStamp;
};
// The calling thread's match session context's (matchcontextrecords.cpp).
CNetworkProfiles& GetNetworkProfiles();

// The calling thread's match's profiles (GetNetworkProfiles).
CNetworkPlayerProfile& GetLocalProfile();
CNetworkPlayerProfile& GetSideProfile(int side);
// The calling thread's profiles' stamp, renewed each time GetLocalProfile or GetSideProfile hands
// out a profile, which may then be changed: while it stays the same, none of these three profiles
// was changed through them. A copy of the profiles kept beside it is then still theirs without
// comparing their bytes. No two contexts' profiles ever show the same stamp, so a copy kept on a
// thread that works for several matches in turn is never taken for another match's.
[[nodiscard]] uint64_t ProfilesHandOutSerial();
// The local profile and the two side profiles, in that order, for reading only: the serial stays.
[[nodiscard]] const CNetworkPlayerProfile& ReadProfile(int which);
void CopyLocalToSide(int side);
void ClearSideProfile(int side);
// With a blob: read into the local profile, stamp the time, check the selection. Without one
// (none in the cloud yet): the stored section, the time and the entry are reset.
bool LoadLocalProfile(const uint8_t* blob, size_t size, int64_t time);
void SaveLocalProfile(uint8_t* buffer);
// The snapshot form of the local profile and the two side profiles (3 x 21,423 bytes).
size_t WriteProfilesSnapshot(uint8_t* buffer, size_t capacity);
size_t ReadProfilesSnapshot(const uint8_t* buffer, size_t size);

// The selection check run after a cloud load (localpublish.cpp): a character or colour the player
// cannot choose here falls back to character 0 or colour slot 0, and so do the colour records.
void ValidateLocalSelection();
