/*
 * Runs one gallery list: background music (mode 1, key -1), voices (mode 1, another key) or win
 * quotes (mode 0). The constructor reads the tables, and Open starts a worker thread on which
 * LoadList fills the rows. Update waits for that thread, then handles input, the purchase window,
 * the end of a voice and the marks, while Draw paints the same state. A second worker opens music
 * streams. Leaving sets closing, and closed follows once the fade and the music loader are done.
 */
#include "code/scene/gallery/soundplayer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "code/btlbg/stagelist.h"
#include "code/btlfunc/info/playerselect.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/playerresult/playerunlocks.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene/afterbattlescene.h"
#include "code/scene/frontend/frontend.h"
#include "code/scene/gallery/gallerycatalogue.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "code/sceneproc/loading/nowloading.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/loading/sceneloader.h"
#include "code/sceneproc/modes/gamemode.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kSoundTextPath = "./System/str_jp/GallerySoundText.csv";
constexpr const char* kSoundPlayerSoundListPath = "./System/str_jp/SoundList.csv";
constexpr const char* kDemoListPath = "./System/str_jp/WinnerDemoList.csv";
constexpr int32_t kSoundPlayerRowStep = 40, kCursorX = 641, kCursorTop = 60, kFollowTop = 60, kFollowBottom = 540;
constexpr int32_t kSoundPlayerFadeFrames = 12;
constexpr uint32_t kYellow = 0xFFFFFF00u, kSoundPlayerWhite = 0xFFFFFFFFu, kGrey = 0xFFC8C8C8u;

// Reads a cell as a decimal number. Text after the digits is ignored, so "12x" gives 12, while a
// missing, non-numeric or out-of-range cell gives the fallback. errno is cleared first because
// strtol sets it on overflow but does not reset it.
int32_t Number(const CCsvTable& table, size_t column, size_t row, int32_t fallback = 0)
{
    const char* cell = table.GetCell(column, row);
    if (cell == nullptr) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(cell, &end, 10);
    if (end == cell || errno != 0 || value < INT32_MIN || value > INT32_MAX) return fallback;
    return int32_t(value);
}

std::string SoundPlayerText(const CCsvTable& table, size_t column, size_t row)
{
    const char* cell = table.GetCell(column, row);
    return cell != nullptr ? cell : "";
}

// Maps a sound number to its unlock flag and leaves 2048 to 3071 free, since quote rows use their
// number plus 2048. Sound 5 gets flag 1029, 1023 gets 2047, and 1024 jumps to 3072.
int32_t SoundFlagOf(int32_t n) { return n < 1024 ? n + 1024 : n + 2048; }

void SoundPlayerPlaySe(int32_t n) { CSoundEffect_Manager::PlaySystemSe(n); }

// Runs LoadList on its own thread. The join sits in this destructor because Run uses owner_, which
// must not go away while the thread is still working.
class CListLoader : public CSceneResourceThread {
public:
    explicit CListLoader(CGallerySoundPlayer& owner) : owner_(owner) {}
    ~CListLoader() override { Join(); }

protected:
    int Run() override
    {
        owner_.LoadList();
        SetResult(1);
        return 1;
    }

private:
    CGallerySoundPlayer& owner_;
};

// Same arrangement for RunBgm, so that opening a stream does not hold up the frame.
class CBgmLoader : public CSceneResourceThread {
public:
    explicit CBgmLoader(CGallerySoundPlayer& owner) : owner_(owner) {}
    ~CBgmLoader() override { Join(); }

protected:
    int Run() override
    {
        owner_.RunBgm();
        SetResult(1);
        return 1;
    }

private:
    CGallerySoundPlayer& owner_;
};

// Out-of-range pairs count as unseen and do not reach the save data. A quote row whose number cell
// was unreadable carries -1 and so stays locked.
bool SeenQuote(int32_t chara, int32_t number)
{
    if (chara < 0 || chara >= 28 || number < 0 || number >= 128) return false;
    return GetSystemSaveData().GetWinDemoFlag(chara, uint32_t(number)) != 0;
}

}  // namespace

// Scales the player's music volume and then the track's own table volume, in which 10000 means
// unchanged. With setting 75, factor 0.5 and track volume 8000, 37.5 is cut to 37, becomes 3700
// and ends as 2960. A track volume of zero or below is ignored.
void SetBgmVolumeFactor(float factor)
{
    int32_t level = std::clamp(int32_t(float(GetSystemSettingData().GetBgmVolume()) * factor) * 100, 0, 10000);
    const int32_t own = GetBgmTableVolume(GetCurrentBgmNumber());
    if (own > 0 && own != 10000) level = int32_t(int64_t(level) * own / 10000);
    SetBgmVolumeDirect(level);
}

// The tables open as a chain: the sound list is tried only after the texts have opened, and the
// demo list only after the sound list. A table that fails is left null, which LoadList and
// RefreshUnlocks test for, so the result is an empty list.
CGallerySoundPlayer::CGallerySoundPlayer()
{
    Reset();
    CCsvTable textTable;
    if (textTable.Open(kSoundTextPath)) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const char* cell = textTable.GetCell(0, i);
            // A cell holding just a line break counts as empty text. Buy relies on empty texts to
            // leave out an optional line.
            texts[i] = cell != nullptr && std::strcmp(cell, "\n") != 0 ? cell : "";
        }
        soundTable_ = std::make_unique<CCsvTable>();
        if (soundTable_->Open(kSoundPlayerSoundListPath)) {
            demoTable_ = std::make_unique<CCsvTable>();
            if (!demoTable_->Open(kDemoListPath)) demoTable_.reset();
        } else {
            soundTable_.reset();
        }
    }
    RefreshUnlocks();
}

CGallerySoundPlayer::~CGallerySoundPlayer()
{
    ReleaseResources();
}

// Puts cursor, scroll, playback and dialog state back to the start but leaves mode, key and the
// loaded rows alone. The tweens are replaced by fresh ones, so they must be bound again to the
// fields they move.
void CGallerySoundPlayer::Reset()
{
    loaded = 0;
    closed = paused = closing = 0;
    cursor = 0;
    playingRow = -1;
    cursorX = kCursorX;
    cursorY = kCursorTop;
    cursorTween = CPosTween{};
    cursorTween.SetTargets(&cursorX, &cursorY);
    cursorTween.SetNow(kCursorX, kCursorTop);
    scrollTween = CPosTween{};
    scrollTween.SetTargets(&scrollX, &scrollY);
    scrollTween.SetNow(0, 0);
    scrollX = scrollY = 0;
    questionOpen = messageOnly = buyAll = 0;
    loop = 0;
}

// The caller sets mode beforehand, because LoadList reads it on the worker thread. An earlier
// loader is joined first so that two threads do not fill the same rows.
void CGallerySoundPlayer::Open(int32_t newKey, int32_t newValue)
{
    key = newKey;
    value = newValue;
    ClearSceneEntryParam();
    if (listLoader_ != nullptr) listLoader_->Join();
    listLoader_ = std::make_unique<CListLoader>(*this);
    if (listLoader_->Start() == 0) {
        LogDataError("CGallerySoundPlayer", __LINE__, "the list loader did not start; the list stays empty");
        listLoader_.reset();
        // LoadList would have sized the selection table and made the window, so both are made here
        // for the code that uses them later.
        select.Resize(1);
        window = std::make_unique<CSceneMessageDlg>();
    }
}

// Normally runs on the loader thread. Update and Draw keep away from the rows while Loading
// reports true, and that is what lets these vectors be rebuilt without a lock.
void CGallerySoundPlayer::LoadList()
{
    soundRows.clear();
    demoRows.clear();
    for (auto& voice : voices_) voice.reset();
    if (mode == 1 && soundTable_ != nullptr) {
        const size_t rows = soundTable_->GetRowCount();
        for (size_t r = 2; r + 1 < rows; ++r) {
            // Rows 0 and 1 are headings. The INT32_MIN fallback keeps a row with an unreadable key
            // out of real lists; a fallback of -1 would put it in the music list.
            if (soundTable_->GetCell(1, r) == nullptr || Number(*soundTable_, 1, r, INT32_MIN) != key) continue;
            // The cap also keeps the index into voices_ within the range that Voice accepts. Going
            // on instead of stopping logs each refused row.
            if (int32_t(soundRows.size()) >= kSoundTestRowCap) {
                LogDataError("CGallerySoundPlayer", __LINE__, "SoundList.csv row %zu: list %d already holds %d rows, refused", r,
                             key, kSoundTestRowCap);
                continue;
            }
            GallerySoundRow row;
            row.key = key;
            row.number = Number(*soundTable_, 2, r);
            row.flagIndex = SoundFlagOf(row.number);
            row.nameKey = SoundPlayerText(*soundTable_, 3, r);
            row.title = SoundPlayerText(*soundTable_, 4, r);
            row.file = SoundPlayerText(*soundTable_, 5, r);
            row.hiddenTitle = Number(*soundTable_, 6, r) != 0 ? 1 : 0;
            row.unlockKind = Number(*soundTable_, 8, r);
            row.unlockParameter = Number(*soundTable_, 9, r);
            row.registered = Number(*soundTable_, 10, r) == 1 ? 1 : 0;
            row.description = SoundPlayerText(*soundTable_, 11, r);
            auto voice = std::make_unique<CSoundEffect_Element>();
            // Music rows get an element without a file, since their file cell holds a track number
            // that ReadInput passes to the music loader.
            if (key != -1) {
                char path[300];
                std::snprintf(path, sizeof path, "./se/%s", row.file.c_str());
                voice->LoadFile(path);
            }
            // Stored before the row is pushed, so the current size is the index the row is about
            // to get, and voice and row share it.
            voices_[soundRows.size()] = std::move(voice);
            soundRows.push_back(std::move(row));
        }
        // The unlock kinds of the catalogue, applied to the rows of this list.
        std::vector<GALLERY_ITEM> items;
        for (const GallerySoundRow& row : soundRows) {
            GALLERY_ITEM item;
            item.index = 1;
            item.unlockKind = row.unlockKind;
            item.unlockParameter = row.unlockParameter;
            item.flagIndex = row.flagIndex;
            item.registered = 1;
            item.category = 0;
            items.push_back(item);
        }
        // The items are temporary and dropped afterwards. Their flag indices tie them to the rows,
        // whose state RowUnlocked later reads from the gallery flags.
        ApplyGalleryUnlockRules(items);
    } else if (mode == 0 && demoTable_ != nullptr) {
        const size_t rows = demoTable_->GetRowCount();
        for (size_t r = 2; r < rows; ++r) {
            if (demoTable_->GetCell(1, r) == nullptr || Number(*demoTable_, 1, r, INT32_MIN) != key) continue;
            if (int32_t(demoRows.size()) >= kSoundTestRowCap) {
                LogDataError("CGallerySoundPlayer", __LINE__, "WinnerDemoList.csv row %zu: character %d already holds %d rows, refused",
                             r, key, kSoundTestRowCap);
                continue;
            }
            GalleryDemoRow row;
            row.chara = key;
            row.number = Number(*demoTable_, 3, r);
            row.flagIndex = row.number + 2048;
            row.nameKey = SoundPlayerText(*demoTable_, 4, r);
            row.title = SoundPlayerText(*demoTable_, 5, r);
            row.demoKind = Number(*demoTable_, 6, r);
            if (row.demoKind < 1 || row.demoKind > 3) row.demoKind = 0;
            // For both cells -1 means none given: such a quote number counts as unseen, and such a
            // stage makes RequestDemo use the current battle stage.
            row.demoNumber = Number(*demoTable_, 7, r, -1);
            row.stage = Number(*demoTable_, 8, r, -1);
            row.registered = Number(*demoTable_, 9, r) == 1 ? 1 : 0;
            row.description = SoundPlayerText(*demoTable_, 11, r);
            demoRows.push_back(std::move(row));
        }
    }
    rowCount = mode == 1 ? int32_t(soundRows.size()) : int32_t(demoRows.size());
    // The table keeps room for one entry even when no row matched. Entries stand 40 apart, so row
    // 12 has y 480, and Draw takes the length of the scroll bar from these positions.
    select.Resize(std::max(rowCount, 1));
    for (int32_t row = 0; row < rowCount; ++row) select.Add(0, kSoundPlayerRowStep * row, row);
    window = std::make_unique<CSceneMessageDlg>();
}

// Runs on the music loader's thread with the number left by StartBgmLoader. The play mark is lit
// here, after the stream has been tried, and stays untouched while the list is closing.
void CGallerySoundPlayer::RunBgm()
{
    if (bgmNumber == 45 && playingRow < 0 && mode == 1) return;
    if (OpenBgmStream(bgmNumber) != 0) StartBgm();
    if (closing == 0) {
        playingIconFrame = 1;
        playingIconAlpha = 1;
    }
}

bool CGallerySoundPlayer::Loading() const
{
    return listLoader_ != nullptr && listLoader_->IsRunning() != 0;
}

bool CGallerySoundPlayer::BgmLoading() const
{
    return bgmLoader_ != nullptr && bgmLoader_->IsRunning() != 0;
}

// Returns null for any row outside the array, so callers may pass playingRow while it is -1.
CSoundEffect_Element* CGallerySoundPlayer::Voice(int32_t row)
{
    return row >= 0 && row < kSoundTestRowCap ? voices_[size_t(row)].get() : nullptr;
}

// Sound rows follow the gallery's unlock flags, but quote rows follow the win demo flags: a quote
// opens by having been shown, whatever its gallery flag says.
bool CGallerySoundPlayer::RowUnlocked(int32_t row) const
{
    if (row < 0 || row >= rowCount) return false;
    if (mode == 1) return IsGalleryUnlocked(soundRows[size_t(row)].flagIndex);
    return SeenQuote(demoRows[size_t(row)].chara, demoRows[size_t(row)].demoNumber);
}

// Goes through the whole tables, not just the current key, and only sets flags. The -1 fallback
// for the unlock kind matters: with 0, a row with an unreadable kind would open at once.
void CGallerySoundPlayer::RefreshUnlocks()
{
    if (soundTable_ != nullptr) {
        for (size_t r = 2; r < soundTable_->GetRowCount(); ++r) {
            if (soundTable_->GetCell(1, r) == nullptr) continue;
            const int32_t flag = SoundFlagOf(Number(*soundTable_, 2, r));
            if (Number(*soundTable_, 8, r, -1) == 0) SetGalleryUnlocked(flag);
            if (Number(*soundTable_, 10, r) != 1 && IsUnlockedByName(SoundPlayerText(*soundTable_, 3, r))) SetGalleryUnlocked(flag);
        }
    }
    if (demoTable_ != nullptr) {
        for (size_t r = 2; r < demoTable_->GetRowCount(); ++r) {
            if (demoTable_->GetCell(1, r) == nullptr) continue;
            if (Number(*demoTable_, 9, r) != 1 && IsUnlockedByName(SoundPlayerText(*demoTable_, 4, r)))
                SetGalleryUnlocked(Number(*demoTable_, 3, r) + 2048);
        }
    }
}

// The earlier loader is joined before bgmNumber changes, because its thread reads that field. If
// the thread does not start, the loader is dropped, so BgmLoading turns false and input and
// closing can go on.
void CGallerySoundPlayer::StartBgmLoader(int32_t number)
{
    if (bgmLoader_ != nullptr) bgmLoader_->Join();
    bgmNumber = number;
    bgmLoader_ = std::make_unique<CBgmLoader>(*this);
    if (bgmLoader_->Start() == 0) bgmLoader_.reset();
}

void CGallerySoundPlayer::StopPlayingVoice()
{
    if (CSoundEffect_Element* voice = Voice(playingRow)) voice->StopNow();
}

// Marks the row and, in mode 1, also the list's own flag once no unlocked row is left unseen.
// Locked rows do not hold it back: with one row seen, one just opened now and one locked, the list
// counts as seen.
void CGallerySoundPlayer::MarkRowSeen(int32_t row)
{
    const int32_t flag = mode == 1 ? soundRows[size_t(row)].flagIndex : demoRows[size_t(row)].flagIndex;
    SetGallerySeen(flag);
    if (mode != 1) return;
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t f = soundRows[size_t(r)].flagIndex;
        if (IsGalleryUnlocked(f) && !IsGallerySeen(f)) return;
    }
    SetGallerySeen(flagIndex);
}

// Scrolls just far enough to keep the cursor between 60 and 540 on screen. With no scroll, row 12
// stands at 540 and nothing moves; row 13 would stand at 580, so the target is 520 - 540 + 60 =
// 40, which puts it at 540. Going back to row 0 from there gives 20, clamped to 60, and a target
// of 0.
void CGallerySoundPlayer::Scroll(int32_t row)
{
    cursorTween.Start(kCursorX, kCursorTop + kSoundPlayerRowStep * row, 4);
    const int32_t d = kCursorTop + kSoundPlayerRowStep * row - scrollY;
    if (d < kFollowTop || d > kFollowBottom) scrollTween.Start(0, kSoundPlayerRowStep * row - std::clamp(d, kFollowTop, kFollowBottom) + 60, 4);
}

// Adds the prices of rows for sale that are still locked. A negative price counts as zero, and the
// sum is kept in 64 bits and capped, so it cannot wrap round to a small total.
uint32_t CGallerySoundPlayer::LockedPriceTotal() const
{
    uint64_t total = 0;
    for (const GallerySoundRow& row : soundRows)
        if (row.unlockKind == 1 && !IsGalleryUnlocked(row.flagIndex)) total += uint32_t(std::max(row.unlockParameter, 0));
    return uint32_t(std::min<uint64_t>(total, UINT32_MAX));
}

void CGallerySoundPlayer::RequestDemo()
{
    // Only a quote the win demo has shown can be watched again.
    const GalleryDemoRow& row = demoRows[size_t(cursor)];
    if (row.demoNumber >= 128 || !SeenQuote(row.chara, row.demoNumber)) return;
    MarkRowSeen(cursor);
    CSceneWinDemo_St status;
    status.LocalSide = 0;
    status.Stage = row.stage >= 0 ? row.stage : GetBattleStageIndex();
    status.NextStage = 1;
    status.Player = 0;
    // Kinds 1 and 2 pass seed 0; kinds 0 and 3 pass the quote number itself.
    status.LotSeed = row.demoKind == 1 || row.demoKind == 2 ? 0 : row.demoNumber;
    char shortName[64] = {};
    const char* name = CopyCharaShortName(uint32_t(row.chara), shortName);
    status.Winner = name != nullptr ? name : "";
    status.WinnerNum = row.chara;
    status.LoserNum = 0;
    RequestWinDemoGalleryPreview(status, row.demoKind);
    GetBtlStatus().battleMode = 0;
    GetBtlStatus().playKind = 0;
    GetPlayerSelect(0).control = 0;
    GetPlayerSelect(1).control = 1;
    // Only a request: Update changes the scene once the fade started here has ended.
    demoRequested = 1;
    StartScreenFade(kSoundPlayerFadeFrames);
    CSoundEffect_Manager::Play("normal_se", 156);
}

// Called by Update while no fade runs and the list is not closing. A confirm press ends the
// handling for the frame, so cancel, loop, stop and the purchase of all rows are not looked at in
// that frame.
void CGallerySoundPlayer::ReadInput()
{
    CPadState pad;
    pad.ReadAll();
    const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
    const bool confirm = pad.IsConfirm(1);
    const bool voiceList = mode == 1 && key != -1;
    if (questionOpen == 0 && !BgmLoading() && rowCount > 0) {
        if (direction == 2 || direction == 8) {
            // Direction 2 goes down and 8 up, with wrapping: among 13 rows, up from row 0 gives (0
            // + 12) % 13 = 12. The rowCount test above keeps the modulo from dividing by zero.
            cursor = direction == 2 ? (cursor + 1) % rowCount : (cursor + rowCount - 1) % rowCount;
            Scroll(cursor);
            SoundPlayerPlaySe(kSeCursor);
        }
    }
    if (confirm && rowCount > 0 && questionOpen == 0) {
        if (mode == 0) {
            RequestDemo();
            return;
        }
        const GallerySoundRow& row = soundRows[size_t(cursor)];
        if (RowUnlocked(cursor)) {
            MarkRowSeen(cursor);
            // Confirming the row that is already playing switches between pause and resume. Music
            // goes by the state of the stream, a voice by the paused field. While a voice sounds
            // the music runs at half volume, and a pause brings it back to full.
            if (cursor == playingRow) {
                if (key == -1) {
                    if (GetBgmState().musicState != 1) {
                        StartBgm();
                        paused = 0;
                    } else {
                        PauseBgm();
                        paused = 1;
                    }
                } else if (CSoundEffect_Element* voice = Voice(cursor)) {
                    if (paused != 0) {
                        voice->Restart();
                        voice->ApplyCategoryVolume();
                        SetBgmVolumeFactor(0.5f);
                        paused = 0;
                    } else {
                        voice->Pause();
                        paused = 1;
                        SetBgmVolumeFactor(1.0f);
                    }
                }
                playingIconAlpha = paused == 0 ? 1 : 0;
            } else {
                // Must come before playingRow is changed below, because the old voice is looked up
                // through it.
                StopPlayingVoice();
                paused = 0;
                if (key != -1) {
                    if (CSoundEffect_Element* voice = Voice(cursor)) {
                        voice->ApplyCategoryVolume();
                        voice->Play();
                    }
                    SetBgmVolumeFactor(0.5f);
                    playingIconFrame = 1;
                    playingIconAlpha = 1;
                } else if (!BgmLoading()) {
                    // The mark is not lit here as it is for a voice; RunBgm does that when the
                    // stream has been tried.
                    StartBgmLoader(std::atoi(row.file.c_str()));
                }
                playingRow = cursor;
            }
        } else if (row.unlockKind == 1) {
            window->Setup(1, 0);
            window->AddLine(row.title.c_str(), 0);
            char price[64];
            std::snprintf(price, sizeof price, "%d%s", row.unlockParameter, texts[0].c_str());
            window->AddLine(price, 0);
            window->SelectItemById(1);
            for (int player = 0; player < 4; ++player) window->SetInputOption(1, player);
            window->Open();
            questionOpen = 1;
            buyAll = 0;
            SoundPlayerPlaySe(kSeDecide);
        }
        return;
    }
    if (questionOpen == 0 && !BgmLoading()) {
        if (pad.IsCancelPressed()) {
            // Set before any loader starts, since RunBgm checks it to leave the play mark alone.
            // From the music list the gallery's own track is brought back: after a played row it
            // is loaded again, otherwise only if no music is running.
            closing = 1;
            StartScreenFade(kSoundPlayerFadeFrames);
            SoundPlayerPlaySe(kSeCancel);
            if (mode == 1 && key == -1) {
                if (playingRow < 0) {
                    bgmNumber = kGalleryBgm;
                    if (GetBgmState().musicState != 1) StartBgmLoader(kGalleryBgm);
                } else {
                    StartBgmLoader(kGalleryBgm);
                }
            }
            SetBgmVolumeFactor(1.0f);
            return;
        }
        if (voiceList && pad.Test(1u << 1, 1)) {
            loop = loop != 0 ? 0 : 1;
            loopIconFrame = loop;
        }
        if (mode == 1 && pad.Test(1u << 0, 1)) {
            playingIconFrame = 0;
            if (key == -1) {
                // With no row playing, the music heard was not started from this list, so it is
                // left running.
                if (playingRow >= 0) StopBgm();
            } else {
                StopPlayingVoice();
                SetBgmVolumeFactor(1.0f);
            }
            playingRow = -1;
            paused = 0;
        }
    }
    if (voiceList && questionOpen == 0 && pad.Test(1u << 8, 1)) {
        // The total is kept so that Buy charges exactly the sum shown. A total of zero, when
        // nothing is left for sale or the remaining rows cost nothing, leads to a plain message
        // instead of a question.
        buyAllTotal = LockedPriceTotal();
        if (buyAllTotal > 0) {
            window->Setup(1, 0);
            window->AddLine(texts[11].c_str(), 0);
            char total[32], line[128];
            FormatThousands(buyAllTotal, total, sizeof total);
            std::snprintf(line, sizeof line, "%s %s", total, texts[12].c_str());
            window->AddLine(line, 0);
            window->SelectItemById(1);
            buyAll = 1;
        } else {
            window->Setup(2, 0);
            window->AddLine(texts[14].c_str(), 0);
            messageOnly = 1;
        }
        for (int player = 0; player < 4; ++player) window->SetInputOption(1, player);
        window->Open();
        questionOpen = 1;
        SoundPlayerPlaySe(kSeDecide);
    }
}

// Takes the points and sets the flags, or turns the same window into a message when the wallet is
// too small. In that case questionOpen stays set, so UpdateDialog keeps running the window until
// it is answered. Checking first also protects the unsigned subtraction: 300 - 500 would wrap to a
// huge balance.
void CGallerySoundPlayer::Buy(uint32_t price)
{
    const uint32_t wallet = GetPointWallet();
    if (wallet < price) {
        window->Setup(2, 0);
        window->AddLine(texts[1].c_str(), 0);
        if (!texts[15].empty()) window->AddLine(texts[15].c_str(), 0);
        for (int player = 0; player < 4; ++player) window->SetInputOption(1, player);
        window->Open();
        messageOnly = 1;
        return;
    }
    SetPointWallet(wallet - price);
    SetSystemDataChanged(1);
    if (buyAll != 0) {
        // Rows already open are set again without harm, as their price was not part of the total.
        for (const GallerySoundRow& row : soundRows)
            if (row.unlockKind == 1) SetGalleryUnlocked(row.flagIndex);
    } else {
        SetGalleryUnlocked(soundRows[size_t(cursor)].flagIndex);
    }
    questionOpen = buyAll = 0;
    UnlockAchievement(key == -1 ? 23 : 22);
}

// Update calls this after ReadInput, so the press that answers the window is not also taken by the
// list in the same frame.
void CGallerySoundPlayer::UpdateDialog()
{
    if (questionOpen == 0 || window == nullptr) return;
    window->Update();
    if (window->result == 0) return;
    if (window->chosenId != 2) {
        questionOpen = messageOnly = buyAll = 0;
        return;
    }
    // A message can also be answered with item 2, so this test must stand before the purchase
    // below.
    if (messageOnly != 0) {
        questionOpen = messageOnly = buyAll = 0;
        return;
    }
    // The cursor cannot move while the window is open, so it still names the row whose price was
    // shown.
    const uint32_t price = buyAll != 0 ? buyAllTotal : uint32_t(std::max(soundRows[size_t(cursor)].unlockParameter, 0));
    Buy(price);
}

// Advances one frame. Input comes first and the marks are set near the end, so they show what this
// frame's input, dialog and finished voice have changed.
void CGallerySoundPlayer::Update()
{
    ++frameCounter;
    if (loaded == 0) {
        // The gallery's fade-out ends before the list fades in, so the screen never stays dark.
        if (Loading() || IsScreenFading()) return;
        if (listLoader_ != nullptr) listLoader_->Join();
        // Free leaves playMark null, so a set that is still built is kept when loaded drops back
        // to 0 for a demo.
        if (anims.playMark == nullptr) anims.Build(mode);
        StartScreenFadeIn(kSoundPlayerFadeFrames);
        ++loaded;
        // The loop button works in voice lists only, so in the music list this mark stays lit.
        if (mode == 1 && key == -1) loopIconFrame = 1;
    }
    if (!IsScreenFading() && closing == 0) ReadInput();
    cursorTween.Step();
    scrollTween.Step();
    UpdateDialog();
    // Handles a voice that has run out: it starts again with loop on, otherwise the row is
    // released and the music returns to full volume. A paused voice is left out, so it is neither
    // restarted nor released.
    if (mode == 1 && key != -1 && playingRow >= 0 && paused == 0) {
        CSoundEffect_Element* voice = Voice(playingRow);
        if (voice != nullptr && !voice->IsPlaying()) {
            if (loop != 0) {
                voice->Play();
            } else {
                playingRow = -1;
                playingIconFrame = 0;
                SetBgmVolumeFactor(1.0f);
            }
        }
    }
    anims.SetMarks(playingIconFrame, playingIconAlpha, loopIconFrame);
    anims.Step();
    if (demoRequested != 0 && !IsScreenFading()) {
        // The after-battle scene shows the quote and comes back here with entry 0.
        demoRequested = 0;
        // The next Update then goes through the waiting step again and fades the list back in.
        loaded = 0;
        CSceneControl::RequestWinDemo();
    }
    // Waiting for the music loader here keeps the join in ReleaseResources from stalling a frame.
    if (closing != 0 && !IsScreenFading() && !BgmLoading()) {
        ReleaseResources();
        closed = 1;
    }
}

// Both threads are joined before anything is freed, because LoadList writes the rows, voices and
// window. It runs when the list closes and again from the destructor, so each step has to cope
// with things already released.
void CGallerySoundPlayer::ReleaseResources()
{
    if (listLoader_ != nullptr) listLoader_->Join();
    if (bgmLoader_ != nullptr) bgmLoader_->Join();
    listLoader_.reset();
    bgmLoader_.reset();
    select.Clear();
    window.reset();
    anims.Free();
    for (auto& voice : voices_) voice.reset();
}

void CGallerySoundPlayer::Draw()
{
    const ScreenFade& fade = GetScreenFade();
    if (Loading()) {
        // Forcing the alpha bits makes the cover opaque whatever the fade colour holds. The early
        // return keeps Draw away from rows the loader is still filling.
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, fade.colour | 0xFF000000u, fade.layer, true);
        GetNowLoading().Update();
        GetNowLoading().Draw();
        return;
    }
    if (BgmLoading()) {
        GetNowLoading().Update();
        GetNowLoading().Draw();
    }
    for (int32_t j = 0; j < rowCount; ++j) {
        // Thirteen rows fit, from 120 to 600. At scrollY 40 row 0 would stand at 80 and is
        // skipped, and row 13 appears at 600. A row partly scrolled past either limit is left out
        // whole.
        const int32_t y = 120 + kSoundPlayerRowStep * j - scrollY;
        if (y < 120 || y > 600) continue;
        if (mode == 1) {
            const GallerySoundRow& row = soundRows[size_t(j)];
            const bool open = RowUnlocked(j);
            const char* name = row.hiddenTitle != 0 && !open ? texts[5].c_str() : row.title.c_str();
            DrawFontText(90, y, name, nullptr, kSoundPlayerWhite, 26, 0, -1, -1, -1);
            if (open) {
                DrawFontTextRight(640, y, texts[7].c_str(), nullptr, kYellow, 26, 0, -1, -1, -1);
            } else if (row.unlockKind == 1) {
                char price[64];
                std::snprintf(price, sizeof price, "%d%s", row.unlockParameter, texts[8].c_str());
                DrawFontTextRight(640, y, price, nullptr, kSoundPlayerWhite, 26, 0, -1, -1, -1);
            } else {
                DrawFontTextRight(640, y, texts[6].c_str(), nullptr, kGrey, 26, 0, -1, -1, -1);
            }
        } else {
            const GalleryDemoRow& row = demoRows[size_t(j)];
            DrawFontText(90, y, row.title.c_str(), nullptr, kSoundPlayerWhite, 26, 0, -1, -1, -1);
            const bool seen = RowUnlocked(j);
            DrawFontTextRight(640, y, seen ? texts[7].c_str() : texts[6].c_str(), nullptr, seen ? kYellow : kGrey, 26, 0, -1, -1,
                              -1);
        }
    }
    if (anims.CursorsLoaded()) {
        if (rowCount > 0) anims.DrawRows(scrollY, cursorX, cursorY);
    } else {
        // Without the cursor set: plain row strips and a plain cursor bar.
        for (int32_t k = 0; k < 13; ++k) {
            const int32_t y = 130 + kSoundPlayerRowStep * k - (scrollY % kSoundPlayerRowStep);
            if (y >= 130 && y <= 610) DrawColorRectSolid(nullptr, 64, y - 14, 592, 36, 0x60000000u, 3, true);
        }
        // The offset of 56 matches the strips above: a cursor at 60 with no scroll gives 116,
        // which is 130 - 14.
        if (rowCount > 0) DrawColorRectSolid(nullptr, cursorX - 577, cursorY - scrollY + 56, 592, 36, 0x80FFE800u, 4, true);
    }
    if (rowCount > 12)
        DrawScrollBar(684, 131, scrollY, 472, select.GetMaxY() - select.GetMinY() - 20, 480, 255, frameCounter, 3);
    if (mode == 1 && playingRow >= 0) DrawFontText(764, 174, soundRows[size_t(playingRow)].title.c_str(), nullptr, kSoundPlayerWhite, 32, 0, -1, -1, -1);
    if (mode == 0 && cursor < rowCount) DrawFontText(764, 174, demoRows[size_t(cursor)].title.c_str(), nullptr, kSoundPlayerWhite, 30, 0, -1, -1, -1);
    const std::string* description = nullptr;
    // In an empty list the cursor is still 0, so this test is what keeps the row vectors from
    // being read out of range.
    if (cursor < rowCount) description = mode == 1 ? &soundRows[size_t(cursor)].description : &demoRows[size_t(cursor)].description;
    const bool described = description != nullptr && !description->empty();
    if (described) DrawFontText(190, 650, description->c_str(), nullptr, kSoundPlayerWhite, 30, 0, -1, -1, -1);
    if (questionOpen != 0 && window != nullptr) {
        window->layer = 40;
        window->Draw();
    } else {
        const std::string& guide = mode == 0 ? texts[9] : key == -1 ? texts[3] : texts[2];
        DrawKeyGuideBar(640, 688, 2, guide.c_str(), 0xFFFFFFFFu, 30, frameCounter);
    }
    if (anims.Loaded()) {
        anims.DrawParts(described, mode == 1);
    } else {
        // Without the gallery set: plain play and loop marks (lit when on) and a plain backdrop.
        if (mode == 1) {
            DrawColorRectSolid(nullptr, 808, 226, 32, 32, playingIconFrame == 1 && playingIconAlpha != 0 ? 0xFF40FF40u : 0x40FFFFFFu, 32, true);
            DrawColorRectSolid(nullptr, 938, 226, 32, 32, loopIconFrame == 1 ? 0xFF40C0FFu : 0x40FFFFFFu, 32, true);
        }
        DrawColorRectSolid(nullptr, 0, 0, 1280, 720, 0xFF182030u, 1, true);
    }
    DrawScreenFade();
}
