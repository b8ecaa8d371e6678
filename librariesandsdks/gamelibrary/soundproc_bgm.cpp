// Music: the BGM table, the current music stream and its volume, the music fade, and the sound
// device's start and end.
#include <cstdio>
#include <cstring>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/gamelibrary/musicplayerlock.h"
#include "librariesandsdks/dxtools/sound/dshowtool.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/sound/oggfiles.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

constexpr const char* kBgmFolders[2] = {"Bgm/", "BattleRes/talk/st_bgm/"};
constexpr float kMusicSegmentSeconds = 2.0f;

BGM_TABLE_ENTRY g_bgmTable[kBgmTableSize];
BgmMusicState g_music;
CSoundProc_Fade_Bgm g_bgmFade;
std::unique_ptr<CDSoundDevice> g_device;
// Not owned here; while set, it takes precedence over g_device.
CDSoundDevice* g_testDevice = nullptr;

bool StreamPlaying()
{
    return g_music.stream && g_music.stream->IsPlaying() != 0;
}

}  // namespace

// ---- music fade ---------------------------------------------------------------------------------

void CSoundProc_Fade_Bgm::Reset()
{
    // The level must be back at 100 first, because SetBgmVolume reads it from g_bgmFade.
    CSoundProc_Fade::Reset();
    SetBgmVolume(g_music.musicVolume, g_music.tableVolume);
}

int32_t CSoundProc_Fade_Bgm::Step()
{
    const int32_t changed = CSoundProc_Fade::Step();
    if (changed != 0) SetBgmVolume(g_music.musicVolume, g_music.tableVolume);
    return changed;
}

// The base Load goes through this virtual, so a plain Load re-applies the volume too when a value
// moved. A short span sets *changed to false here, as moved starts out false.
size_t CSoundProc_Fade_Bgm::LoadValues(std::span<const uint8_t> in, bool* changed)
{
    bool moved = false;
    const size_t read = CSoundProc_Fade::LoadValues(in, &moved);
    if (moved) SetBgmVolume(g_music.musicVolume, g_music.tableVolume);
    if (changed != nullptr) *changed = moved;
    return read;
}

CSoundProc_Fade_Bgm& GetBgmFade()
{
    return g_bgmFade;
}

// ---- device -------------------------------------------------------------------------------------

BgmMusicState& GetBgmState()
{
    return g_music;
}

CDSoundDevice* GetSoundDevice()
{
    return g_testDevice != nullptr ? g_testDevice : g_device.get();
}

void SetSoundDeviceForTesting(CDSoundDevice* device)
{
    g_testDevice = device;
    // The effect manager keeps its own device pointer, so it has to be updated with each switch.
    GetSoundEffectManagerState().device = GetSoundDevice();
}

int32_t InitSound()
{
    g_device = std::make_unique<CDSoundDevice>();
    g_device->SetPrimaryFormat(2, 44100, 16);
    // A failed Init is only logged: the device object stays, and the table load and both
    // registrations below still go ahead.
    if (g_device->Init(nullptr) < 0) {
        LogDataError(__func__, __LINE__, "no audio device: the game runs without sound");
    }
    LoadBgmTable();
    GetSoundEffectManagerState().device = GetSoundDevice();
    SetMovieAudioMixer(g_device->GetMixer());
    return 1;
}

// The effect lists and the music stream are released, and the manager and the movie mixer are
// given other pointers, before the device is shut down and destroyed.
void ShutdownSound()
{
    CSoundEffect_Manager::RemoveAllLists();
    g_music.stream.reset();
    GetSoundEffectManagerState().device = g_testDevice;
    SetMovieAudioMixer(nullptr);
    if (g_device) g_device->Shutdown();
    g_device.reset();
}

// ---- table --------------------------------------------------------------------------------------

void LoadBgmTable()
{
    for (auto& entry : g_bgmTable) entry = BGM_TABLE_ENTRY{};
    CIniFile files[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = std::string(kBgmFolders[i]) + "bgm.txt";
        // Either file failing leaves the whole table cleared, since no entry is filled until both
        // have loaded.
        if (!files[i].Load(path.c_str())) {
            LogDataError(__func__, __LINE__, "music table %s not loaded: no music", path.c_str());
            return;
        }
    }
    for (int32_t n = 0; n < kBgmTableSize; ++n) {
        char section[16];
        std::snprintf(section, sizeof(section), "BGM_%03d", int(n));
        // For number 7 the section is BGM_007. The "Bgm/" file is asked first, and the break makes
        // it win when both files have the section.
        for (int32_t source = 0; source < 2; ++source) {
            CIniFile& ini = files[source];
            if (!ini.HasSection(section)) continue;
            BGM_TABLE_ENTRY& entry = g_bgmTable[n];
            entry.source = source;
            entry.present = 1;
            entry.loop = ini.GetInt(section, "IsLoop", 0) != 0 ? 1 : 0;
            entry.loopPosition = double(ini.GetFloat(section, "LoopPos", 0.0f));
            // 10000 means unscaled in SetBgmVolume, so an entry without this key plays at the
            // plain music volume.
            entry.volume = ini.GetInt(section, "Volume", 10000);
            entry.noRecording = ini.GetInt(section, "norecording", 0);
            ini.GetString(section, "File", entry.file, int(sizeof(entry.file)));
            break;
        }
    }
}

// Null means out of range only: a number without a section still gives an entry, with present 0
// and an empty file name.
const BGM_TABLE_ENTRY* GetBgmEntry(int32_t number)
{
    return number >= 0 && number < kBgmTableSize ? &g_bgmTable[number] : nullptr;
}

// An out-of-range number gives an empty path and leaves both outputs untouched.
std::string GetBgmFilePath(int32_t number, double* loopPosition, uint8_t* loop)
{
    const BGM_TABLE_ENTRY* entry = GetBgmEntry(number);
    if (entry == nullptr) return {};
    if (loopPosition != nullptr) *loopPosition = entry->loopPosition;
    if (loop != nullptr) *loop = entry->loop;
    std::string path = kBgmFolders[entry->source == 1 ? 1 : 0];
    path += entry->file;
    return path;
}

const char* GetBgmFileName(int32_t number)
{
    const BGM_TABLE_ENTRY* entry = GetBgmEntry(number);
    return entry != nullptr ? entry->file : "";
}

int32_t GetBgmTableVolume(int32_t number)
{
    const BGM_TABLE_ENTRY* entry = GetBgmEntry(number);
    return entry != nullptr ? entry->volume : 0;
}

int32_t IsBgmRecordable(int32_t number)
{
    const BGM_TABLE_ENTRY* entry = GetBgmEntry(number);
    return entry != nullptr && entry->noRecording == 0 ? 1 : 0;
}

std::string MapMusicPath(const std::string& path)
{
    return path;
}

// ---- music --------------------------------------------------------------------------------------

std::mutex& GetMusicPlayerLock()
{
    static std::mutex lock;
    return lock;
}

// Returns 1 without touching anything for a negative number, a locked music or the number already
// playing. A paused music does not count as playing, so asking for its number closes and reopens
// it.
int32_t OpenBgmStream(int32_t number)
{
    if (number < 0 || g_music.lock != 0 || number == GetCurrentBgm()) return 1;
    // From here the old music is gone whatever follows: a number of 200 or more, no device or a
    // failed open returns 0 with no music open.
    CloseBgm();
    if (number >= kBgmTableSize) return 0;
    double loopPosition = 0.0;
    uint8_t loop = 0;
    std::string path = GetBgmFilePath(number, &loopPosition, &loop);
    AppendSoundExtension(g_music.fileKind, path);
    CDSoundDevice* device = GetSoundDevice();
    if (device == nullptr) return 0;
    std::unique_ptr<CDSoundStreamBuffer> stream = device->OpenSound(MapMusicPath(path).c_str(), g_music.fileKind,
                                                                    kMusicSegmentSeconds);
    if (!stream) return 0;
    stream->SetLoopStart(loopPosition);
    stream->sourceLoop = loop;
    g_music.stream = std::move(stream);
    g_music.opened = 1;
    g_music.currentNumber = number;
    g_music.tableVolume = g_bgmTable[number].volume;
    return 1;
}

void StartBgm()
{
    if (g_music.opened == 0 || g_music.lock != 0) return;
    if (g_music.stream) {
        // Playback begins silent; the fade Reset below brings the volume in once the stream runs,
        // and also ends any fade in progress.
        g_music.stream->SetVolume(0);
        if (g_music.musicState == 2) {
            g_music.stream->Play();
        } else {
            g_music.stream->Start(0.0);
            g_music.stream->PlayFrom(0);
        }
        g_music.musicState = 1;
    }
    g_bgmFade.Reset();
    if (IsSoundAllowed()) SetBgmVolume(g_music.musicVolume, g_music.tableVolume);
}

void StopBgm()
{
    if (!StreamPlaying() || g_music.musicState != 1 || g_music.currentNumber == -1 || g_music.lock != 0) return;
    g_music.stream->Stop();
    g_music.musicState = 0;
    SetBgmVolume(g_music.musicVolume, g_music.tableVolume);
    // Resetting only after Stop keeps a faded-out music from jumping to full level while it still
    // sounds.
    g_bgmFade.Reset();
}

namespace {
int32_t g_pendingBgmChange = -1;

// StopBgm makes GetCurrentBgm return -1, so asking for the number already playing restarts it from
// the beginning. If opening fails, CloseBgm has cleared opened and StartBgm does nothing.
void ChangeBgm(int32_t number)
{
    StopBgm();
    OpenBgmStream(number);
    StartBgm();
}
}  // namespace

void RequestBgmChange(int32_t number)
{
    if (GetSoundEffectManagerState().soundMode == 1) {
        g_pendingBgmChange = number;
        return;
    }
    ChangeBgm(number);
}

void ApplyPendingBgmChange()
{
    const int32_t number = g_pendingBgmChange;
    // Cleared before the change, so a waiting request is carried out once.
    g_pendingBgmChange = -1;
    if (number >= 0) ChangeBgm(number);
}

int32_t PendingBgmChange() { return g_pendingBgmChange; }

// Keeps the stream and the fade's progress, unlike StopBgm, which resets the fade. State 2 is what
// makes StartBgm call Play instead of starting at 0; StartBgm then sets the fade to 100.
void PauseBgm()
{
    if (g_music.lock != 0) return;
    if (g_music.stream) g_music.stream->Stop();
    g_music.musicState = 2;
    SetBgmVolume(g_music.musicVolume, g_music.tableVolume);
}

void CloseBgm()
{
    if (g_music.lock != 0) return;
    // StopBgm has to run while the stream and the number are still there, as it returns early
    // without them.
    StopBgm();
    g_music.stream.reset();
    g_music.opened = 0;
    g_music.currentNumber = -1;
}

// Ignores the lock and leaves opened and currentNumber as they are, so GetCurrentBgm gives -1
// while GetCurrentBgmNumber still gives the number.
void DeleteBgmStream()
{
    g_music.stream.reset();
}

int32_t GetCurrentBgm()
{
    return StreamPlaying() && g_music.musicState == 1 ? g_music.currentNumber : -1;
}

int32_t GetCurrentBgmNumber()
{
    return g_music.currentNumber;
}

// Volume 8000 with table volume 5000 and fade level 50 gives 4000, then 2000. The unscaled inputs
// are stored, even without a stream or with sound not allowed, so re-applying them at each fade
// step never scales twice.
void SetBgmVolume(int32_t volume, int32_t tableVolume)
{
    int32_t u = tableVolume == 10000 ? volume : int32_t(float(tableVolume) / 10000.0f * float(volume));
    const int32_t level = g_bgmFade.currentLevel;
    if (level != 100) u = u * level / 100;
    if (g_music.fileKind >= 0 && g_music.fileKind <= 5 && g_music.stream) {
        g_music.stream->SetVolume(IsSoundAllowed() ? u : 0);
    }
    g_music.tableVolume = tableVolume;
    g_music.musicVolume = volume;
}

// Skips the table and fade scaling and stores nothing, so the next SetBgmVolume, such as one from
// a fade step, replaces this volume.
void SetBgmVolumeDirect(int32_t volume)
{
    if (g_music.fileKind >= 0 && g_music.fileKind <= 5 && g_music.stream) {
        g_music.stream->SetVolume(IsSoundAllowed() ? volume : 0);
    }
}

int32_t IsBgmLocked()
{
    return g_music.lock;
}

// While set, opening, starting, pausing, stopping and closing do nothing; volume changes and the
// fade still work.
void SetBgmLock(int32_t flag)
{
    g_music.lock = flag != 0 ? 1 : 0;
}

void StopBgmAndResetKind()
{
    StopBgm();
    // Set even when the lock made StopBgm return early; the next OpenBgmStream opens with this
    // kind.
    g_music.fileKind = kSoundKindOgg;
}

// Lasts for the current stream only, since OpenBgmStream sets the flag from the table again.
void SetBgmSourceLoop()
{
    if (g_music.stream) g_music.stream->sourceLoop = 1;
}

int32_t GetBgmVolumeValue()
{
    return g_music.musicVolume;
}

int32_t GetBattleBgmNumber()
{
    return g_music.battleBgmNumber;
}

void SetBattleBgmNumber(int32_t number)
{
    g_music.battleBgmNumber = number;
}
