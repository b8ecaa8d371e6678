// The sound-effect manager: named lists of short sounds (menu sounds, hits, voices), the play
// requests made on them during a frame with their category and priority rules, the per-type
// volumes, element fade-outs, and the rules that keep sound right across a rollback re-simulation.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CDSoundBuffer;
class CDSoundDevice;

class CSoundEffect_Element {
public:
    static constexpr int32_t kFullVolume = 10000;
    static constexpr int16_t kNoPrio = -30000;

    CSoundEffect_Element();
    virtual ~CSoundEffect_Element();
    CSoundEffect_Element(const CSoundEffect_Element&) = delete;
    CSoundEffect_Element& operator=(const CSoundEffect_Element&) = delete;

    // Reads name + ".wav" whole (RIFF WAVE or Ogg Vorbis inside, the content decides) and builds
    // the buffer; 0 when the file is missing, short or unplayable.
    int LoadFile(const char* name);
    // Builds the buffer from WAV or Ogg data; 0 without a device or for other data.
    int LoadFromMemory(std::span<const uint8_t> data);
    // The buffer of a sound file as LoadFile reads it, or of WAV or Ogg data; null where those
    // load nothing. A loader thread decodes with these and hands the buffer over with
    // AttachBuffer.
    [[nodiscard]] static std::unique_ptr<CDSoundBuffer> DecodeFile(const char* name);
    [[nodiscard]] static std::unique_ptr<CDSoundBuffer> DecodeMemory(std::span<const uint8_t> data);
    // Stops and drops the current buffer; the element plays the given one (null leaves it empty).
    void AttachBuffer(std::unique_ptr<CDSoundBuffer> buffer);
    // Scales by the element volume, the type's fade level and a running fade-out; returns 1.
    int SetVolume(int32_t volume);
    // SetVolume with the manager's volume of the element's type (0 while muted).
    void ApplyCategoryVolume();
    // At the voice volume, as a single-instance sound without category.
    void PlayAsVoice();
    int Play();
    int StopNow();
    int Pause();
    int Restart();
    void ReleaseBuffer();
    void Release();
    void Reset();
    [[nodiscard]] uint32_t GetBufferSize() const;

    [[nodiscard]] bool IsLoaded() const { return buffer_ != nullptr; }
    [[nodiscard]] bool IsPlaying() const;
    [[nodiscard]] CDSoundBuffer* GetBuffer() const { return buffer_.get(); }
    [[nodiscard]] int32_t GetCurrentVolume() const { return currentVolume; }

    std::string fileName;  // to load; emptied by the load
    int16_t type = 0;      // 1: every play starts a new overlapping duplicate
    int16_t check = 0;     // tie rule of equal priorities
    int16_t category = -1;
    int16_t prio = kNoPrio;
    uint8_t nomute = 0;
    uint8_t nofade = 0;
    int32_t volume = kFullVolume;
    int32_t volumeType = 0;
    int32_t currentVolume = kFullVolume;
    int16_t fadeTotal = 0;
    int16_t fadeLeft = 0;
    int16_t pathIndex = 0;
    int32_t userParam = 0;
    int32_t requestFrame = 0;
    int32_t realRequestFrame = 0;
    int32_t startFrame = 0;
    uint8_t lateStart = 0;

private:
    std::unique_ptr<CDSoundBuffer> buffer_;
};

// One named list: element n is sound number n, null where that number is empty.
struct CSEff_ElementList {
    int32_t index = 0;
    std::string name;
    std::vector<std::unique_ptr<CSoundEffect_Element>> elements;
    int32_t useTable = 0;
    int32_t tableCount = 1;

    // Stores the element at number n, replacing one already there.
    void Set(int32_t n, std::unique_ptr<CSoundEffect_Element> element);
    [[nodiscard]] CSoundEffect_Element* Get(int32_t n) const;
    [[nodiscard]] int32_t CountElements() const;
};

// One request of a frame: the list and the element number; element -1 once superseded.
struct SE_PLAY_REQUEST {
    int32_t listIndex = 0;
    int32_t element = 0;
};

// The one global manager's data. Loader threads build and reload lists while the frame plays
// and fades their sounds: the manager's calls take its lock around every walk of the lists.
// A list that is removed or replaced is retired rather than deleted: the frame may still hold
// one of its elements, so only the frame's own sound step deletes it, once none of its sounds
// plays any more.
struct SoundEffectManagerState {
    CDSoundDevice* device = nullptr;
    uint8_t fadeHold = 0;
    std::vector<std::unique_ptr<CSEff_ElementList>> lists;
    std::vector<std::unique_ptr<CSEff_ElementList>> retired;
    std::vector<SE_PLAY_REQUEST> playQueue;
    int32_t mute = 0;
    int32_t volumes[8] = {};
    int32_t soundMode = 0;  // 0 normal, 1 re-simulation (only queue), 2 flush after it
    int32_t soundFrame = 0;
    int32_t resimFrame = 0;
};
SoundEffectManagerState& GetSoundEffectManagerState();

// Whether sound may be heard now (the attract-sound option is on, or no attract demo runs). The
// scene code installs the query; without one sound is allowed.
using SoundAllowedQuery = bool (*)();
void SetSoundAllowedQuery(SoundAllowedQuery query);
[[nodiscard]] bool IsSoundAllowed();

class CSoundEffect_Manager {
public:
    static constexpr const char* kSystemList = "normal_se";

    static int Play(const char* list, int32_t n);
    static int PlaySystemSe(int32_t n);
    static int32_t FindList(const char* name);
    static CSEff_ElementList* GetList(const char* name);
    static CSoundEffect_Element* GetElement(const char* name, int32_t n);
    static CSEff_ElementList* AddList(const char* name);
    // Puts a list built elsewhere (by a loader thread) in place of any list of its name. The old
    // list is retired: a sound of it that plays runs to its end (a looping one stops now).
    static CSEff_ElementList* ReplaceList(std::unique_ptr<CSEff_ElementList> list);
    // Takes the lists of that name out and stops their sounds; they are retired.
    static int RemoveList(const char* name);
    // Deletes every list, retired ones included, at once: only for the thread that runs the
    // frames, when no element is held (the end of the sound system).
    static int32_t RemoveAllLists();
    // Retires an element kept outside the lists (the menus' sample line) that a loader thread
    // replaces: it plays to its end like a replaced list's sounds and the frame deletes it.
    static void RetireElement(std::unique_ptr<CSoundEffect_Element> element);
    // The manager's lock, for code that keeps an element of its own which a loader thread may
    // replace, and uses it while the frame plays it.
    [[nodiscard]] static std::unique_lock<std::recursive_mutex> Lock();
    static void ClearPlayRecords();
    static void HoldFades() { GetSoundEffectManagerState().fadeHold = 1; }
    static void ResumeFades() { GetSoundEffectManagerState().fadeHold = 0; }
    static int32_t FadeOutList(int32_t listIndex, int32_t n, int32_t frames);
    static void StopElements(const char* list, int32_t n, int32_t frames);
    static int StopCategory(const char* list, int32_t category, int32_t prio, int32_t check, int32_t frames);
    static int StopForCategory(int32_t listIndex, int32_t category, int32_t prio, int32_t check, int32_t frames);
    static CSoundEffect_Element* FindPlayingInCategory(int32_t listIndex, int32_t category);
    static void StopAll();
    static void SetCategoryVolume(int32_t volume, int32_t type);
    static int32_t GetCategoryVolume(int32_t type);
    static int AdmitRequest(const CSEff_ElementList& list, const CSoundEffect_Element& element);
    static int StartElement(CSoundEffect_Element& element);
    // Rollback: stops every element requested at or after the current sound frame.
    static void StopRequestsFromFrame();
    // Rollback frame steps.
    static void AdvanceSoundFrame() { GetSoundEffectManagerState().soundFrame += 1; }
    static void BeginResimulation(int32_t framesBack);
    static void AdvanceResimFrame() { GetSoundEffectManagerState().resimFrame += 1; }
    static void EndResimulation();
};

// The per-frame step, on the thread that runs the frames: queued requests start by their
// category rules, fade-outs advance, finished duplicates are swept and retired lists whose sounds
// have ended are deleted.
void UpdateSoundEffects();
struct SeVolumePair {
    int32_t type;
    int32_t volume;
};
void SetSeCategoryVolumes(std::span<const SeVolumePair> pairs);
// 0 when the list does not exist, else 1: every element with a file name loads it.
int32_t ReloadSeList(const char* name);
// Builds the system list from "./se/normal_se_list.txt"; true also when the file is missing.
bool LoadNormalSeList();

// ---- list scripts -------------------------------------------------------------------------------
// A list script leaves a table `SeList_Table` in its VM's root table naming the list's sound files
// and their playing rules. It runs in a small VM of its own that offers the table `SeFunc` (32
// integer parameters) and the root slot `str_param` (a text of the program's).

struct SQVM;

// 1 when a list of that name was built (replacing an older one); 0 leaves any older list.
int LoadSeListFile(const char* text, int32_t length, const char* listName);
// Builds the list from a VM that is prepared already.
int LoadListFromScript(SQVM* vm, const char* text, int32_t length, const char* listName);
// The `str_param` text (at most 127 characters; null stores the empty string).
void SetSeStrParam(const char* text);
[[nodiscard]] const char* GetSeStrParam();
void SetSeFuncParams(std::span<const int32_t, 32> params);
[[nodiscard]] int32_t GetSeFuncParam(int32_t index);
// Sets the root slot `name` of the VM to the text (nothing for a null text or an empty name); 0.
int RunSeAssignment(const char* text, SQVM* vm, const char* name);

#include "librariesandsdks/gamelibrary/asyncsoundloader.h"
