// Volume fade processes: one for the music and one each for the sound-effect and voice volume
// types. A process moves its level (percent) from where it stands to a target over a number of
// frames, one step per frame; the volumes it serves are scaled by the level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"

class CSoundProc_Fade {
public:
    static constexpr size_t kSavedBytes = 20;

    virtual ~CSoundProc_Fade() = default;
    // {0, 0, 100, 100, 100}.
    virtual void Reset();
    // Target clamped to 0..100, start := current, total := left := frames (negative: 0).
    virtual void SetFade(int32_t frames, int32_t target);
    // 1 when the level was updated this frame. A fade over N frames shows its start level first
    // and reaches the target in step N + 1.
    virtual int32_t Step();
    // The five values big-endian; bytes written (0 when the span is too small).
    virtual size_t Save(std::span<uint8_t> out) const;
    // Bytes read (0 when the span is too short).
    virtual size_t Load(std::span<const uint8_t> in);
    // Reads the five values: 20, or 0 when the span is too short. *changed tells whether any moved.
    virtual size_t LoadValues(std::span<const uint8_t> in, bool* changed);

    int32_t framesLeft = 0;
    int32_t totalFrames = 0;
    int32_t targetLevel = 100;
    int32_t startLevel = 100;
    int32_t currentLevel = 100;
};

// The fade of one sound-effect volume type; its saved form begins with that type.
class CSoundProc_Fade_SE : public CSoundProc_Fade {
public:
    static constexpr size_t kSavedBytes = 24;
    explicit CSoundProc_Fade_SE(int32_t type) : volumeType(type) {}

    size_t Save(std::span<uint8_t> out) const override;
    size_t Load(std::span<const uint8_t> in) override;
    // As Load, reporting whether any of the five values changed.
    size_t Load(std::span<const uint8_t> in, bool* changed);

    int32_t volumeType;
};

// The fade of volume type 0 (sound effects) or 1 (voices); null for other types.
CSoundProc_Fade_SE* GetSeFade(int32_t type);
// SetFade on the type's fade; nothing for a type without one.
void SetSeFade(int32_t type, int32_t frames, int32_t target);
// Steps both; 1 when either changed.
int32_t SeFadesStep();
void SeFadesReset();
// Both fades in table order: bytes written or read (0 when the span is too small).
size_t SeFadesSave(std::span<uint8_t> out);
size_t SeFadesLoad(std::span<const uint8_t> in);

// ---- music --------------------------------------------------------------------------------------


// The fade of the music; every change of its level re-applies the music volume.
class CSoundProc_Fade_Bgm : public CSoundProc_Fade {
public:
    void Reset() override;
    int32_t Step() override;
    size_t LoadValues(std::span<const uint8_t> in, bool* changed) override;
};
CSoundProc_Fade_Bgm& GetBgmFade();

// One numbered music of the table read from the two "bgm.txt" files.
struct BGM_TABLE_ENTRY {
    int32_t source = 0;   // 0: "Bgm/", 1: "BattleRes/talk/st_bgm/"
    int32_t present = 0;
    uint8_t loop = 0;
    double loopPosition = 0.0;  // seconds
    int32_t volume = 0;
    int32_t noRecording = 0;
    char file[32] = {};
};
constexpr int32_t kBgmTableSize = 200;

// The current music.
struct BgmMusicState {
    std::unique_ptr<CDSoundStreamBuffer> stream;
    int32_t opened = 0;
    int32_t currentNumber = -1;
    int32_t musicState = 0;  // 0 stopped, 1 playing, 2 paused
    int32_t lock = 0;
    int32_t fileKind = 2;    // volume changes apply while it is 0..5
    int32_t musicVolume = 10000;
    int32_t tableVolume = 10000;
    int32_t battleBgmNumber = 0;
};
BgmMusicState& GetBgmState();

// Creates the sound device for the run (without an audio driver it has no interface and the game
// runs silent), reads the music table and gives the sound-effect manager the device; 1.
int32_t InitSound();
void ShutdownSound();
CDSoundDevice* GetSoundDevice();
// Uses an offline device (tests); null gives the device back to InitSound's.
void SetSoundDeviceForTesting(CDSoundDevice* device);

void LoadBgmTable();
[[nodiscard]] const BGM_TABLE_ENTRY* GetBgmEntry(int32_t number);
// The entry's folder and file name (empty without a name); loop position and flag through the outputs.
std::string GetBgmFilePath(int32_t number, double* loopPosition, uint8_t* loop);
[[nodiscard]] const char* GetBgmFileName(int32_t number);
[[nodiscard]] int32_t GetBgmTableVolume(int32_t number);
[[nodiscard]] int32_t IsBgmRecordable(int32_t number);
// The path music is opened under: the archives find packed files by their own paths, so it is
// passed on as it is.
[[nodiscard]] std::string MapMusicPath(const std::string& path);

int32_t OpenBgmStream(int32_t number);
void StartBgm();
void PauseBgm();
void StopBgm();
void CloseBgm();
void DeleteBgmStream();
[[nodiscard]] int32_t GetCurrentBgm();
[[nodiscard]] int32_t GetCurrentBgmNumber();
void SetBgmVolume(int32_t volume, int32_t tableVolume);
void SetBgmVolumeDirect(int32_t volume);
[[nodiscard]] int32_t IsBgmLocked();
void SetBgmLock(int32_t flag);
void StopBgmAndResetKind();
// A music change a battle script asks for: stop, open the number, start. While sound effects run
// in re-simulation mode the change waits (the last request wins) until the re-simulation ends, so
// frames simulated again never restart the music on their own.
void RequestBgmChange(int32_t number);
void ApplyPendingBgmChange();
// The waiting change; -1 for none.
[[nodiscard]] int32_t PendingBgmChange();
void SetBgmSourceLoop();
[[nodiscard]] int32_t GetBgmVolumeValue();
[[nodiscard]] int32_t GetBattleBgmNumber();
void SetBattleBgmNumber(int32_t number);
