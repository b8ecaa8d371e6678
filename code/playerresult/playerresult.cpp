/*
 * Manages player records, each a fixed byte block that is stored on disk plus header fields and
 * texts around it. Setup fills a record from an online profile, from lobby placeholders or from
 * its files, in that order of preference. Accessors then read and write block fields at fixed
 * offsets, and most updates leave the check word stale until Save seals it again. Verify compares
 * that word and resets a record that does not match. One system record and two side records live
 * here for the whole run, and the installed hooks decide whether online data is used.
 */
#include "code/playerresult/playerresult.h"

#include "code/playerresult/customcolours.h"
#include "code/playerresult/profiletables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/bytestream.h"
#include "host/file.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "platform/storefront/npaccount.h"

namespace rb = record_block;

namespace {
CardServiceState g_card;
// Reset recognises this object by its address, so a copy of it does not get the custom colours
// packed in.
CPlayerResult g_systemRecord;
CPlayerResult g_sideRecords[2];
// A hook may be null: it is tested before each call here, and a missing mode hook means that mode
// is off.
PlayerRecordOnlineHooks g_online;

constexpr uint32_t kDecisionMark = 123456;
constexpr size_t kMaxReadBytes = CPlayerResult::kBlockSize;

bool OnlineProfileMode() { return g_online.onlineProfileMode != nullptr && g_online.onlineProfileMode(); }
bool LobbyGuestMode() { return g_online.lobbyGuest != nullptr && g_online.lobbyGuest(); }

// Kinds 0-3 address the card parts. Any higher kind addresses the time stamp word, which StampTime
// overwrites at the next Reset or Save.
size_t ProfileSlotOffset(uint32_t kind) { return kind < 4 ? rb::kCardPart[kind] : rb::kTimeStamp; }

// Does no range check, so callers test the index with IsChara or loop inside the range.
size_t EntryAt(int32_t chara) { return rb::kCharaEntries + rb::kCharaEntrySize * size_t(chara); }

bool IsChara(int32_t chara) { return chara >= 0 && chara < CPlayerResult::kCharaCount; }

// A file key names one file in the profile folder: a key that would lead elsewhere (a separator or
// a parent step) is treated like no key at all.
bool IsPlainFileKey(const std::string& key)
{
    // A ".." anywhere refuses the key, so "a..b" is turned down too; the colon rules out a drive
    // prefix such as "c:".
    if (key.empty() || key == "." || key.find("..") != std::string::npos) return false;
    return key.find_first_of("/\\:") == std::string::npos;
}

std::string DatPath(const CPlayerResult& r)
{
    // The system record has one fixed file and ignores its key here.
    if (r.kind == 1) return "./winsave/PlayerResult.dat";
    return "./winsave/userdata/" + r.fileKey + ".dat";
}

std::string IniPath(const CPlayerResult& r) { return "./winsave/userdata/" + r.fileKey + ".ini"; }

bool FileExists(const std::string& path)
{
    // A file that exists but cannot be opened for reading counts as absent.
    CDxFile file;
    return file.OpenRead(path.c_str());
}
}  // namespace

// Replaces the whole set, so a hook left null in the new set is switched off.
void SetPlayerRecordOnlineHooks(const PlayerRecordOnlineHooks& hooks) { g_online = hooks; }

// ---- Block words ----------------------------------------------------------------------------------

uint32_t CPlayerResult::Word(size_t at) const
{
    // Put together byte by byte, so the stored layout does not depend on the machine's byte order
    // or alignment: 40 E2 01 00 reads as 123456. The casts keep a high last byte from being
    // shifted into the sign bit of an int.
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
}

void CPlayerResult::SetWord(size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) block[at + i] = uint8_t(value >> (8 * i));
}

uint16_t CPlayerResult::Half(size_t at) const { return uint16_t(block[at] | block[at + 1] << 8); }

void CPlayerResult::SetHalf(size_t at, uint16_t value)
{
    block[at] = uint8_t(value);
    block[at + 1] = uint8_t(value >> 8);
}

void CPlayerResult::SetText(size_t at, size_t size, const char* text)
{
    // The whole field is cleared first, so nothing of a longer old text stays behind, and the last
    // byte remains zero as the terminator. A null text just clears the field. The text must not
    // point into the same field, because it would be wiped before the copy.
    std::memset(block.data() + at, 0, size);
    if (text != nullptr) std::memcpy(block.data() + at, text, strnlen(text, size - 1));
}

// ---- Battle snapshot ------------------------------------------------------------------------------

size_t CPlayerResult::SaveMatchState(std::span<uint8_t> out) const
{
    return SaveMatchState(out, [](uint8_t* to, const uint8_t* from, size_t n) { std::memcpy(to, from, n); });
}

size_t CPlayerResult::LoadMatchState(std::span<const uint8_t> in)
{
    // Input that is too short is refused before anything is changed, so the record stays as it was
    // and the caller sees 0.
    if (in.size() < kMatchStateSize) return 0;
    bytes::ByteReader r(in);
    // The order of this list is part of the snapshot format. These numbers are big-endian, while
    // the block that follows is copied as raw bytes and keeps its little-endian words. Names,
    // account data, the file key and the info line parameters are not restored.
    for (int32_t* v : {&kind, &ownerIndex, &inUse, &guest, &setupCount, &lastRatingChange, &ratingChangeAux}) {
        *v = r.i32be();
    }
    r.bytes(block.data(), block.size());
    for (int32_t& v : charaListIndex) v = r.i32be();
    return kMatchStateSize;
}

// ---- Check word -----------------------------------------------------------------------------------

uint32_t CPlayerResult::CalcCheckWord() const
{
    // Sums everything after the first four bytes, which hold the check word itself. With only
    // bytes 4 and 5 set to 1, the byte sum is 2 and the half-word sum 0x0101, which gives
    // 0x010102AA. Both sums wrap on overflow. The second loop reads pairs, so the block size has
    // to stay even.
    uint8_t byteSum = 0;
    uint16_t wordSum = 0;
    for (size_t i = 4; i < kBlockSize; ++i) byteSum = uint8_t(byteSum + block[i]);
    for (size_t i = 4; i < kBlockSize; i += 2) wordSum = uint16_t(wordSum + Half(i));
    return 0xAAu | uint32_t(byteSum) << 8 | uint32_t(wordSum) << 16;
}

void CPlayerResult::SealCheckWord() { SetWord(rb::kCheckWord, CalcCheckWord()); }

int32_t CPlayerResult::Verify()
{
    // A zero version is refused even when the sums match. On failure the record is reset, which
    // also seals it, so after -1 the caller holds a valid but empty record.
    const bool valid = Word(rb::kVersion) != 0 && block[0] == 0xAA && Word(rb::kCheckWord) == CalcCheckWord();
    if (valid) return 1;
    Reset();
    return -1;
}

// Changes bytes that the check word covers, so a seal has to follow, as in Reset and Save.
void CPlayerResult::StampTime() { SetWord(rb::kTimeStamp, uint32_t(uint64_t(std::time(nullptr)))); }

// ---- Reset, load, save, set-up --------------------------------------------------------------------

void CPlayerResult::Reset()
{
    // Header fields such as kind, ownerIndex and inUse survive a reset, and so do the display name
    // and the file key.
    block.fill(0);
    // Verify refuses version 0, so without this a freshly reset record would not pass.
    block[rb::kVersion] = 2;
    std::fill(std::begin(charaListIndex), std::end(charaListIndex), -1);
    // Side 1 starts on character 1 and side 0 on character 0, so ownerIndex has to be set before
    // the reset.
    block[rb::kSelectedChara] = ownerIndex != 0 ? 1 : 0;
    // Only the system record keeps a copy of the colour editor's custom colours; a side record's
    // copy stays zero.
    if (this == &g_systemRecord) GetCustomColorRecords().PackInto(block.data() + rb::kCustomColours);
    // Stamp and seal come after the last block write, because the check word covers everything
    // written above.
    StampTime();
    SealCheckWord();
    hasAccount = 0;
    accountId = 0;
    accountAux = 0;
    std::memset(accountIdText, 0, sizeof accountIdText);
    std::memset(infoLineParams, 0, sizeof infoLineParams);
    // A reset record holds nothing of a player that is still to be written.
    savePending = 0;
}

bool CPlayerResult::Load()
{
    // The system record needs no key, since its path is fixed. Every early exit here leaves a
    // reset record and returns false.
    if (kind != 1 && !IsPlainFileKey(fileKey)) {
        Reset();
        return false;
    }
    // At most one block is read from the file; a shorter file replaces only the bytes it holds,
    // and the check word decides whether the mixed block is kept.
    CDxFile file;
    if (!file.OpenRead(DatPath(*this).c_str())) {
        Reset();
        return false;
    }
    const uint32_t count = std::min<uint32_t>(file.GetReadableSize(), uint32_t(kMaxReadBytes));
    if (count > 0) file.Read(block.data(), uint32_t(kBlockSize), count);
    file.Close();
    bool result = true;
    // For the other kinds the ini file is laid over the block: a text or rating found there wins,
    // and a missing one leaves what the block holds. Without an ini file the result is false
    // although the block was read.
    if (kind != 1) {
        CIniFile ini;
        result = ini.Load(IniPath(*this).c_str());
        if (result) {
            char text[128];
            if (ini.GetString("data", "playername", text, 33) > 0) SetPlayerName(text);
            if (ini.GetString("data", "comment", text, 128) > 0) SetComment(text);
            if (ini.GetString("data", "title", text, 64) > 0) SetTitle(text);
            if (ini.GetString("data", "guild", text, 64) > 0) SetGuild(text);
            for (int32_t c = 0; c < kCharaCount; ++c) {
                char key[16];
                std::snprintf(key, sizeof key, "RIP_%02d", c);
                const int value = ini.GetInt("data", key, 0);
                // A rating of 0 in the ini cannot be told from a missing key, so it does not clear
                // the block's rating.
                if (value != 0) SetWord(rb::kRatings + 8 * size_t(c), uint32_t(value));
            }
            // The values from the ini changed summed bytes; with the old check word the Verify
            // below would reset the record.
            SealCheckWord();
        }
    }
    // The return value tells whether the files could be opened, not how this check turned out.
    Verify();
    return result;
}

bool CPlayerResult::Save()
{
    // The order matters: the stamp changes the block, the seal covers the stamp. Right after a
    // seal, Verify can only fail on a zero version; such a record is reset, and the reset block is
    // what gets written.
    StampTime();
    SealCheckWord();
    Verify();
    if (!IsPlainFileKey(fileKey)) return false;
    // Whatever can be written is written; a file that could not be written makes the save fail,
    // so that the caller can tell the player.
    bool written = false;
    if (CDxFile file; file.OpenWrite(DatPath(*this).c_str())) written = file.Write(block.data(), uint32_t(kBlockSize));
    if (kind == 0) {
        const std::string path = IniPath(*this);
        // Asked before the ini is opened for writing, because afterwards the file could be there
        // in either case.
        const bool existed = FileExists(path);
        CIniFile ini;
        if (ini.OpenForWrite(path.c_str())) {
            int keys = 1;
            // The key serves as the first player name of a new ini only; a name already in an
            // existing file is not overwritten. Failures are collected with &=, so one failed key
            // does not stop the others from being written.
            if (!existed) keys &= ini.WriteString("data", "playername", fileKey.c_str()) != 0 ? 1 : 0;
            keys &= ini.WriteString("data", "title", GetTitle()) != 0 ? 1 : 0;
            keys &= ini.WriteString("data", "guild", GetGuildText()) != 0 ? 1 : 0;
            keys &= ini.WriteString("data", "comment", GetComment()) != 0 ? 1 : 0;
            written = written && keys != 0;
        } else {
            written = false;
        }
    }
    return written;
}

bool CPlayerResult::HasProfileFile() const
{
    // Only tells that the key can name a file; the disk is not looked at.
    return IsPlainFileKey(fileKey);
}

void CPlayerResult::ComputeCharaListIndexes()
{
    for (int32_t c = 0; c < kCharaCount; ++c) {
        // Any non-zero rating counts, including the -1 that Setup stores as a placeholder.
        const bool rated = GetCharaRating(c) != 0 && g_online.rankingListIndex != nullptr;
        charaListIndex[c] = rated ? g_online.rankingListIndex(c) : -1;
    }
}

int32_t CPlayerResult::Setup()
{
    // The online profile has priority, and this branch returns without touching the files. If
    // there is no profile for this owner, the record keeps its contents and is only sealed again.
    if (OnlineProfileMode()) {
        const OnlineProfileView* p = g_online.profile != nullptr ? g_online.profile(ownerIndex) : nullptr;
        if (p != nullptr) {
            hasAccount = 1;
            accountId = p->accountId;
            accountAux = 0;
            FormatAccountIdText(accountId, accountIdText);
            SetTitle(p->title);
            const bool rank = g_online.onlineMatchKind != nullptr && g_online.onlineMatchKind() == 1;
            for (int32_t c = 0; c < kCharaCount; ++c) {
                // Ratings are shown only when the match kind is 1; otherwise each one becomes -1,
                // which GetCharaRating hands back as -1.
                SetWord(rb::kRatings + 8 * size_t(c), uint32_t(rank ? p->rating[c] : -1));
                for (int32_t j = 0; j < kCharaCount; ++j) {
                    SetHalf(EntryAt(c) + rb::kEntryMatches + 2 * size_t(j), uint16_t(p->matches[c][j]));
                    SetHalf(EntryAt(c) + rb::kEntryWins + 2 * size_t(j), uint16_t(p->wins[c][j]));
                }
            }
            for (uint32_t k = 0; k < 4; ++k) SetProfileSlot(k, p->cardParts[k]);
            for (int32_t k = 0; k < 3; ++k) SetInfoLineKind(k, p->infoLineKinds[k]);
            std::memcpy(infoLineParams, p->infoLineParams, sizeof infoLineParams);
        }
        SealCheckWord();
        return 1;
    }
    if (LobbyGuestMode()) {
        std::memset(displayName, 0, sizeof displayName);
        // Index -1 asks for a profile apart from the two sides. Only the record of owner 0 takes
        // it over; the other gets an empty title, card parts of -1 and cleared info lines.
        const OnlineProfileView* own = g_online.profile != nullptr ? g_online.profile(-1) : nullptr;
        if (ownerIndex == 0 && own != nullptr) {
            SetTitle(own->title);
            for (uint32_t k = 0; k < 4; ++k) SetProfileSlot(k, own->cardParts[k]);
            for (int32_t k = 0; k < 3; ++k) SetInfoLineKind(k, own->infoLineKinds[k]);
            std::memcpy(infoLineParams, own->infoLineParams, sizeof infoLineParams);
        } else {
            SetTitle("");
            for (uint32_t k = 0; k < 4; ++k) SetProfileSlot(k, -1);
            for (int32_t k = 0; k < 3; ++k) SetInfoLineKind(k, 0);
            std::memset(infoLineParams, 0, sizeof infoLineParams);
        }
        for (int32_t c = 0; c < kCharaCount; ++c) {
            // All bits set stands for "no value" here: the rating reads as -1, match and win
            // counts as 65535. Code that adds up these cells must not take them for real counts.
            SetWord(rb::kRatings + 8 * size_t(c), uint32_t(-1));
            for (int32_t j = 0; j < kCharaCount; ++j) {
                SetHalf(EntryAt(c) + rb::kEntryMatches + 2 * size_t(j), 0xFFFF);
                SetHalf(EntryAt(c) + rb::kEntryWins + 2 * size_t(j), 0xFFFF);
            }
        }
        // The colours come from the system record's block, not from the shared colour table, so
        // that record has to be set up before this runs.
        const CPlayerResult& sys = g_systemRecord;
        std::memcpy(block.data() + rb::kCustomColours, sys.block.data() + rb::kCustomColours, rb::kCustomColourSize);
        std::memcpy(block.data() + rb::kColourMasks, sys.block.data() + rb::kColourMasks, 4 * kCharaCount);
        std::memcpy(block.data() + rb::kDefaultColour, sys.block.data() + rb::kDefaultColour, kCharaCount);
        SealCheckWord();
        return 1;
    }
    // A side record without an ini file makes Load fail, so it starts empty here even if its dat
    // file was there.
    if (Load()) Verify();
    else Reset();
    RefreshAccountName();
    // SetPlayerName returns early when it gets its own buffer, so a name already present stays and
    // only an empty one is replaced by the placeholder.
    SetPlayerName(displayName[0] != 0 ? displayName : kUnknownPlayerName);
    // A running streak does not outlive a set-up, while the best streak stays. This changes the
    // block after its last seal; Save seals it again.
    for (int32_t c = 0; c < kCharaCount; ++c) SetHalf(EntryAt(c) + rb::kEntryStreak, 0);
    return 1;
}

void CPlayerResult::InitSideHeader(int32_t side)
{
    // Fills the header only. A Reset has to follow, since it derives the selected character from
    // ownerIndex.
    kind = 0;
    ownerIndex = side;
    inUse = 0;
    guest = 1;
    setupCount = 0;
    lastRatingChange = 0;
    ratingChangeAux = 0;
}

// ---- Names and texts ------------------------------------------------------------------------------

void CopyUserPersonaName(char* buffer, size_t size, uint64_t user)
{
    // With no user or an empty persona name the buffer is left alone, so the name shown before
    // stays.
    if (buffer == nullptr || size == 0 || user == 0) return;
    const std::string name = GetPersonaName(user);
    if (name.empty()) return;
    const size_t n = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    std::memset(buffer + n, 0, size - n);
}

void CPlayerResult::RefreshAccountName()
{
    // In online mode the call is made even without an account; an account id of 0 then changes
    // nothing.
    if (OnlineProfileMode() || hasAccount != 0) CopyUserPersonaName(displayName, sizeof displayName, accountId);
}

void CPlayerResult::SetPlayerName(const char* name)
{
    // A given name lasts only on a record without an account name: the next GetPlayerName
    // refreshes it and puts the persona name back.
    RefreshAccountName();
    if (name == displayName || name == nullptr) return;
    // The shown name holds at most 32 characters, as the profile ini gives it.
    char copy[33] = {};
    // Goes through a local copy, because the name may point into displayName, which is cleared
    // next.
    std::memcpy(copy, name, strnlen(name, 32));
    std::memset(displayName, 0, sizeof displayName);
    std::memcpy(displayName, copy, sizeof copy);
}

const char* CPlayerResult::GetPlayerName()
{
    RefreshAccountName();
    return displayName;
}

void CPlayerResult::SetTitle(const char* title) { SetText(rb::kTitle, rb::kTitleSize, title); }

const char* CPlayerResult::GetTitle() const { return reinterpret_cast<const char*>(block.data() + rb::kTitle); }

const char* CPlayerResult::GetComment() const { return reinterpret_cast<const char*>(block.data() + rb::kComment); }

void CPlayerResult::SetComment(const char* comment) { SetText(rb::kComment, rb::kCommentSize, comment); }

void CPlayerResult::SetGuild(const char* guild) { SetText(rb::kGuild, rb::kGuildSize, guild); }

const char* CPlayerResult::GetGuildText() const
{
    // Profile slot 3 decides whether the guild is shown. With any value but 2 the text stays in
    // the block, but callers get an empty string, and Save writes that to the ini.
    return GetProfileSlot(3) == 2 ? reinterpret_cast<const char*>(block.data() + rb::kGuild) : "";
}

int32_t CPlayerResult::GetProfileSlot(uint32_t kind) const { return int32_t(Word(ProfileSlotOffset(kind))); }

void CPlayerResult::SetProfileSlot(uint32_t kind, int32_t value) { SetWord(ProfileSlotOffset(kind), uint32_t(value)); }

uint8_t CPlayerResult::GetInfoLineKind(int32_t k) const
{
    return k >= 0 && k < 3 ? uint8_t(Word(rb::kInfoLineKinds + 4 * size_t(k))) : 0;
}

void CPlayerResult::SetInfoLineKind(int32_t k, uint8_t value)
{
    if (k >= 0 && k < 3) SetWord(rb::kInfoLineKinds + 4 * size_t(k), value);
}

void CPlayerResult::GetCustomColour(int32_t chara, int32_t slot, int32_t out[8]) const
{
    const bool inside = chara >= 0 && chara < 64 && slot >= 0 && slot < 8;
    // All eight outputs are written even for a bad index, so callers never read leftovers.
    // Character 3, slot 2, number 1 is byte 192 + 16 + 1 = 209 of the colour area.
    for (size_t p = 0; p < 8; ++p) {
        out[p] = inside ? block[rb::kCustomColours + 64 * size_t(chara) + 8 * size_t(slot) + p] : 0;
    }
}

void CPlayerResult::SetCustomColour(int32_t chara, int32_t slot, const int32_t values[8])
{
    if (chara < 0 || chara >= 64 || slot < 0 || slot >= 8) return;
    // Changes this record's copy only, not the shared colour table, and keeps the low byte of each
    // value: 300 is stored as 44.
    for (size_t p = 0; p < 8; ++p) {
        block[rb::kCustomColours + 64 * size_t(chara) + 8 * size_t(slot) + p] = uint8_t(values[p]);
    }
}

void CPlayerResult::ClearCustomColours()
{
    std::memset(block.data() + rb::kCustomColours, 0, rb::kCustomColourSize);
}

void CPlayerResult::SetCharaEntryValues(int32_t chara, uint16_t bestStreak, uint16_t streak)
{
    // Stores both values as given, without the inUse test and the comparison that RecordWinStreak
    // makes.
    if (!IsChara(chara)) return;
    SetHalf(EntryAt(chara) + rb::kEntryBestStreak, bestStreak);
    SetHalf(EntryAt(chara) + rb::kEntryStreak, streak);
}

void CPlayerResult::SetCharaPlayCount(int32_t chara, int32_t count)
{
    // The count is kept in one byte per character: it stops at 255.
    if (IsChara(chara)) block[rb::kUseCounts + size_t(chara)] = uint8_t(std::clamp(count, 0, 255));
}

void CPlayerResult::RefreshOnlineInfoLines()
{
    // Updates the info lines alone, so titles, ratings and counts stay as Setup left them. Without
    // a profile the old lines remain.
    if (!OnlineProfileMode() || g_online.profile == nullptr) return;
    const OnlineProfileView* p = g_online.profile(ownerIndex);
    if (p == nullptr) return;
    for (int32_t k = 0; k < 3; ++k) SetInfoLineKind(k, p->infoLineKinds[k]);
    std::memcpy(infoLineParams, p->infoLineParams, sizeof infoLineParams);
}

// ---- Statistics -----------------------------------------------------------------------------------

int32_t CPlayerResult::GetCharaRating(int32_t chara) const
{
    return IsChara(chara) ? int32_t(Word(rb::kRatings + 8 * size_t(chara))) : 0;
}

void CPlayerResult::SetCharaRating(int32_t chara, int32_t value)
{
    // A record that is not in use ignores new ratings.
    if (inUse == 0 || !IsChara(chara)) return;
    SetWord(rb::kRatings + 8 * size_t(chara), uint32_t(value));
    for (int32_t c = 0; c < 27; ++c) SetHalf(EntryAt(c), 0);
    int32_t best = 0;
    int32_t bestChara = -1;
    for (int32_t c = 0; c < 27; ++c) {
        const int32_t r = GetCharaRating(c);
        // The strict comparison lets the lower character number win a tie, and ratings of 0 or -1
        // never count: with 500, 700, 700 the main character is 1. If no rating is positive, the
        // stored main character stays.
        if (r > best) {
            best = r;
            bestChara = c;
        }
    }
    if (bestChara >= 0) SetWord(rb::kMainChara, uint32_t(bestChara));
    // Place 27 holds totals rather than a character, so its rating is kept at 0.
    SetWord(rb::kRatings + 8 * 27, 0);
    SetHalf(EntryAt(27), 0);
}

uint16_t CPlayerResult::GetMatches(int32_t chara, int32_t opponent) const
{
    return IsChara(chara) && IsChara(opponent) ? Half(EntryAt(chara) + rb::kEntryMatches + 2 * size_t(opponent)) : 0;
}

uint16_t CPlayerResult::GetWins(int32_t chara, int32_t opponent) const
{
    return IsChara(chara) && IsChara(opponent) ? Half(EntryAt(chara) + rb::kEntryWins + 2 * size_t(opponent)) : 0;
}

void CPlayerResult::RecomputeMatchTotals()
{
    // Rebuilds the totals from the 27 x 27 single cells, first for matches, then for wins. Column
    // 27 gets the sum of each character's row, entry 27 the sum of each opponent's column, and the
    // corner the grand total. After one more match of character 2 against 5, the cells [2][5],
    // [2][27], [27][5] and [27][27] are each one higher. Sums wrap at 65536.
    for (size_t array : {rb::kEntryMatches, rb::kEntryWins}) {
        uint16_t grand = 0;
        for (int32_t i = 0; i < 27; ++i) {
            uint16_t sum = 0;
            for (int32_t j = 0; j < 27; ++j) sum = uint16_t(sum + Half(EntryAt(i) + array + 2 * size_t(j)));
            SetHalf(EntryAt(i) + array + 2 * 27, sum);
        }
        for (int32_t j = 0; j < 27; ++j) {
            uint16_t sum = 0;
            for (int32_t i = 0; i < 27; ++i) sum = uint16_t(sum + Half(EntryAt(i) + array + 2 * size_t(j)));
            SetHalf(EntryAt(27) + array + 2 * size_t(j), sum);
            grand = uint16_t(grand + sum);
        }
        SetHalf(EntryAt(27) + array + 2 * 27, grand);
    }
}

void CPlayerResult::AddMatchResult(int32_t chara, int32_t opponent, bool won)
{
    // Matches count for either outcome and wins only for a victory, so losses are the difference
    // of the two. The totals are rebuilt afterwards, because they are not raised one by one.
    if (inUse == 0 || !IsChara(chara) || !IsChara(opponent)) return;
    const size_t entry = EntryAt(chara);
    SetHalf(entry + rb::kEntryMatches + 2 * size_t(opponent), uint16_t(GetMatches(chara, opponent) + 1));
    if (won) SetHalf(entry + rb::kEntryWins + 2 * size_t(opponent), uint16_t(GetWins(chara, opponent) + 1));
    RecomputeMatchTotals();
}

void CPlayerResult::RecordWinStreak(int32_t chara, uint32_t streak)
{
    if (!IsChara(chara)) return;
    // The running streak is stored even for a record that is not in use; only the best values
    // below depend on inUse.
    SetHalf(EntryAt(chara) + rb::kEntryStreak, uint16_t(streak));
    if (inUse == 0) return;
    // Entry 27 keeps the best streak over all characters, so it is checked along with the
    // character's own.
    for (int32_t c : {chara, int32_t(27)}) {
        if (streak > GetBestWinStreak(c)) SetHalf(EntryAt(c) + rb::kEntryBestStreak, uint16_t(streak));
    }
}

uint16_t CPlayerResult::GetWinStreak(int32_t chara) const
{
    return IsChara(chara) ? Half(EntryAt(chara) + rb::kEntryStreak) : 0;
}

uint16_t CPlayerResult::GetBestWinStreak(int32_t chara) const
{
    return IsChara(chara) ? Half(EntryAt(chara) + rb::kEntryBestStreak) : 0;
}

void CPlayerResult::MarkCharaDecision()
{
    if (inUse == 0) return;
    // The mark is entered only if none of the three places holds it, so repeated calls do not push
    // older entries out.
    for (size_t k = 0; k < 3; ++k) {
        if (Word(rb::kDecisionHistory + 4 * k) == kDecisionMark) return;
    }
    // Moved from the oldest place on, so nothing is overwritten before it is copied: a, b, c
    // becomes mark, a, b.
    SetWord(rb::kDecisionHistory + 8, Word(rb::kDecisionHistory + 4));
    SetWord(rb::kDecisionHistory + 4, Word(rb::kDecisionHistory));
    SetWord(rb::kDecisionHistory, kDecisionMark);
}

void CPlayerResult::CountPlayTimeBandAt(int32_t hour)
{
    if (inUse == 0) return;
    // Hours 6-11 are band 0, 12-15 band 1 and 16-19 band 2; every other hour, 20 to 5 included,
    // falls into band 3.
    const size_t band = hour >= 6 && hour <= 11 ? 0 : hour >= 12 && hour <= 15 ? 1 : hour >= 16 && hour <= 19 ? 2 : 3;
    SetWord(rb::kBandPlays + 4 * band, Word(rb::kBandPlays + 4 * band) + 1);
    size_t busiest = 0;
    for (size_t b = 1; b < 4; ++b) {
        // A tie goes to the lower band: counts of 2, 3, 3, 0 give band 1.
        if (Word(rb::kBandPlays + 4 * b) > Word(rb::kBandPlays + 4 * busiest)) busiest = b;
    }
    SetWord(rb::kBusiestBand, uint32_t(busiest));
}

uint32_t CPlayerResult::GetStat(int32_t i) const
{
    return i >= 0 && i < kStatCount ? Word(rb::kRoundWinCounters + 4 * size_t(i)) : 0;
}

void CPlayerResult::AddStat(int32_t i)
{
    if (i < 0 || i >= kStatCount) return;
    const uint32_t v = GetStat(i);
    // A full counter stays at its top value instead of starting again from 0.
    if (v != UINT32_MAX) SetWord(rb::kRoundWinCounters + 4 * size_t(i), v + 1);
}

// ---- Play points ----------------------------------------------------------------------------------

void CPlayerResult::AddPlayBonus(int32_t kind)
{
    // Only the first four table entries are bonuses; the last two shape the level curve and must
    // not be added as points.
    if (kind < 0 || kind > 3) return;
    const uint32_t points = GetPlayPoints() + GetPlayBonusTable()[size_t(kind)];
    // Level and missing points are stored next to the total and have to change together with it.
    // With the default table, 96 points plus 12 give 108, which is level 5; its threshold is 110,
    // so 2 points are still needed.
    const uint32_t level = CalcPlayerLevel(points);
    SetWord(rb::kPlayPoints, points);
    SetWord(rb::kLevel, level);
    SetWord(rb::kPointsNeeded, PlayLevelThreshold(level) - points);
}

uint32_t CPlayerResult::GetPlayPoints() const { return Word(rb::kPlayPoints); }
uint32_t CPlayerResult::GetPlayLevel() const { return Word(rb::kLevel); }
uint32_t CPlayerResult::GetPlayPointsNeeded() const { return Word(rb::kPointsNeeded); }

// ---- Free functions -------------------------------------------------------------------------------

bool IsRecordColourAvailable(const CPlayerResult& record, int32_t chara, uint32_t colour)
{
    // Only colours 10 to 41 have to be unlocked, one bit each in the character's 32-bit mask;
    // colour 15 is bit 5. Colours outside that range are available whatever the character index.
    if (colour < 10 || colour > 41) return true;
    if (!IsChara(chara)) return false;
    return (record.Word(rb::kColourMasks + 4 * size_t(chara)) >> (colour - 10) & 1u) != 0;
}

void MakeLocalTimeStamp(char (&buffer)[15])
{
    const host::LocalTime now = host::GetLocalTime();
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour,
                                now.minute, now.second);
    // The text is built in a larger buffer to measure it first: a field wider than its digits,
    // such as a five-digit year, would not fit the 14 places plus terminator, and the result is
    // then an empty string.
    if (n != 14) {
        buffer[0] = 0;
        return;
    }
    std::memcpy(buffer, text, 15);
}

std::string MakeLocalTimeStamp()
{
    char buffer[15];
    MakeLocalTimeStamp(buffer);
    return buffer;
}

CPlayerResult& GetLocalPlayerResult() { return g_systemRecord; }

// Any side other than 1 gets the record of side 0, so the index cannot leave the array.
CPlayerResult& GetSidePlayerResult(int32_t side) { return g_sideRecords[side == 1 ? 1 : 0]; }

void SetupSystemPlayerRecord()
{
    // The header is filled before Reset, which reads ownerIndex. Reset comes before Setup, because
    // Setup may replace only part of the block and the rest must already hold defaults.
    CPlayerResult& r = g_systemRecord;
    r.kind = 1;
    r.ownerIndex = 0;
    r.inUse = 0;
    r.guest = 1;
    r.Reset();
    r.Setup();
}

void ResetSidePlayerRecords()
{
    for (int32_t side = 0; side < 2; ++side) {
        // The header goes first, so that each side's reset picks its own starting character.
        g_sideRecords[side].InitSideHeader(side);
        g_sideRecords[side].Reset();
    }
}

void ReleaseProfileTables() {}

CardServiceState& GetCardServiceState() { return g_card; }

void UpdateCardServiceState()
{
    // Worked out anew on each call, so the state falls back to 0 as soon as both flags are clear.
    g_card.state = (g_card.flagA != 0 || g_card.flagB != 0) ? 1 : 0;
    // The counters rise once per call, so how often this is called sets their pace.
    for (int32_t& counter : g_card.frameCounters) ++counter;
}
