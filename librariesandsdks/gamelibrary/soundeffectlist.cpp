/*
 * Plays sound effects by list name and number. Play queues a request, and UpdateSoundEffects, the
 * frame's sound step, starts what is queued after category and priority have been weighed against
 * the queue and against what already sounds. A recursive lock guards lists, buffers, fades and
 * queue, since loader threads replace lists while the frame plays them; a list taken out waits in
 * a retired group until it is silent. Sound mode 0 is normal running, mode 1 a resimulation in
 * which nothing starts, and mode 2 the catch-up step that starts sounds late, at the position they
 * should have reached.
 */
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/gamelibrary/soundproc.h"

namespace {

// Built on the first call. The reserves are capacity, not limits.
SoundEffectManagerState& Manager()
{
    static SoundEffectManagerState manager = [] {
        SoundEffectManagerState m;
        m.lists.reserve(10);
        m.playQueue.reserve(1024);
        return m;
    }();
    return manager;
}

// The lock of the lists, their elements' buffers and fades, and the play queue. Recursive: the
// manager's calls call one another.
std::recursive_mutex& ListsLock()
{
    static std::recursive_mutex lock;
    return lock;
}
using ListsGuard = std::lock_guard<std::recursive_mutex>;

// Null means sound is allowed.
SoundAllowedQuery g_soundAllowed = nullptr;

// The volume type PlayAsVoice takes its volume from.
constexpr int32_t kVoiceType = 1;
constexpr int16_t kNoPrio = CSoundEffect_Element::kNoPrio;

// Null for an index out of range, which includes the -1 FindList gives for an unknown name.
// Callers hold the lock.
CSEff_ElementList* ListAt(int32_t index)
{
    auto& lists = Manager().lists;
    return index >= 0 && size_t(index) < lists.size() ? lists[size_t(index)].get() : nullptr;
}

// A fade-out of that many frames, or an immediate stop for 0 or less.
void StopOrFade(CSoundEffect_Element& element, int32_t frames)
{
    if (frames > 0) {
        // The counters are 16 bits wide, hence the cap. Both start equal, so the fade begins at
        // full volume and SetVolume scales by fadeLeft / fadeTotal.
        element.fadeTotal = element.fadeLeft = int16_t(std::min(frames, 32767));
    } else {
        element.StopNow();
    }
}

// Empty places are passed over, so a list without elements counts as silent.
bool AnyPlaying(const CSEff_ElementList& list)
{
    return std::any_of(list.elements.begin(), list.elements.end(), [](const auto& e) { return e && e->IsPlaying(); });
}

// A list taken out is kept until the frame's sound step finds it silent (the frame may hold one
// of its elements until then). With `stop` its sounds stop now; else a sound that plays runs to
// its end, but a looping one, which would never end, stops.
void Retire(std::unique_ptr<CSEff_ElementList> list, bool stop)
{
    for (const auto& element : list->elements) {
        if (!element) continue;
        const CDSoundBuffer* buffer = element->GetBuffer();
        if (stop || (buffer != nullptr && buffer->GetLoop() != 0)) element->StopNow();
    }
    // No request can match the list any more, as queued requests with a negative index are
    // dropped.
    list->index = -1;
    Manager().retired.push_back(std::move(list));
}

// Takes the lists of that name out and retires them; the lists after them and the queued
// requests follow the renumbering. 0 when there were no lists at all, else 1.
int TakeOutLists(const char* name, bool stop)
{
    const ListsGuard guard(ListsLock());
    auto& lists = Manager().lists;
    if (lists.empty()) return 0;
    // Walked backwards, so an erase does not move lists still to be visited. A null name takes out
    // every list.
    for (size_t i = lists.size(); i-- > 0;) {
        if (name == nullptr || lists[i]->name != name) continue;
        std::unique_ptr<CSEff_ElementList> taken = std::move(lists[i]);
        lists.erase(lists.begin() + ptrdiff_t(i));
        Retire(std::move(taken), stop);
    }
    // Requests name their list by index: those of a removed list go, the others follow the
    // renumbering.
    std::vector<int32_t> newIndex(lists.size() + Manager().lists.capacity(), -1);
    // newIndex maps old positions to new ones. With lists 0, 1, 2 and list 1 removed it begins 0,
    // -1, 1: a request for list 2 now names list 1, and one for the removed list gets -1 and is
    // erased below.
    for (size_t i = 0; i < lists.size(); ++i) {
        if (size_t(lists[i]->index) < newIndex.size()) newIndex[size_t(lists[i]->index)] = int32_t(i);
        lists[i]->index = int32_t(i);
    }
    auto& queue = Manager().playQueue;
    for (SE_PLAY_REQUEST& request : queue) {
        request.listIndex = request.listIndex >= 0 && size_t(request.listIndex) < newIndex.size()
                                ? newIndex[size_t(request.listIndex)]
                                : -1;
    }
    std::erase_if(queue, [](const SE_PLAY_REQUEST& r) { return r.listIndex < 0; });
    return 1;
}

// The byte position a late start skips to: the frames between the simulated request and the
// start, as whole sample frames of the buffer; nullopt when a one-shot would already be over.
std::optional<uint32_t> LateStartPosition(const CDSoundBuffer& buffer, int32_t frames)
{
    const host::SoundBuffer* b = buffer.GetBuffer();
    // Without a buffer, or with no frames to catch up, the sound starts at its beginning.
    if (b == nullptr || frames <= 0) return 0u;
    const host::PcmFormat format = b->Format();
    const uint64_t align = format.BlockAlign();
    // At 60 frames a second: one frame of 22050 Hz 16-bit mono is 44100 / 60 = 735 bytes, cut to
    // 734 so that the position does not split a sample. The 64-bit product cannot overflow for
    // these factors.
    uint64_t offset = uint64_t(frames) * format.BytesPerSecond() / 60 / align * align;
    if (offset >= b->Size()) {
        if (buffer.GetLoop() == 0) return std::nullopt;
        // A looping sound has wrapped round in the meantime and goes on from where it would be
        // now.
        offset %= b->Size();
    }
    return uint32_t(offset);
}

}  // namespace

// Hands out the state without taking the lock; where a loader thread may run, hold
// CSoundEffect_Manager::Lock() while using it.
SoundEffectManagerState& GetSoundEffectManagerState()
{
    return Manager();
}

void SetSoundAllowedQuery(SoundAllowedQuery query)
{
    g_soundAllowed = query;
}

bool IsSoundAllowed()
{
    return g_soundAllowed == nullptr || g_soundAllowed();
}

// ---- element ------------------------------------------------------------------------------------

CSoundEffect_Element::CSoundEffect_Element() = default;

// Goes through ReleaseBuffer so that the sound is stopped before its buffer is freed.
CSoundEffect_Element::~CSoundEffect_Element()
{
    ReleaseBuffer();
}

// The old buffer goes even when decoding fails; the element is then left without a sound and the
// result is 0.
int CSoundEffect_Element::LoadFile(const char* name)
{
    AttachBuffer(DecodeFile(name));
    return IsLoaded() ? 1 : 0;
}

int CSoundEffect_Element::LoadFromMemory(std::span<const uint8_t> data)
{
    AttachBuffer(DecodeMemory(data));
    return IsLoaded() ? 1 : 0;
}

// Touches no element, which lets ReloadSeList call it without holding the lock. The ending .wav is
// added whatever the file holds; DecodeMemory looks at the content to tell WAV from Ogg.
std::unique_ptr<CDSoundBuffer> CSoundEffect_Element::DecodeFile(const char* name)
{
    if (name == nullptr) return nullptr;
    const std::string path = std::string(name) + ".wav";
    const std::optional<WholeFile> file = ReadWholeFile(path.c_str());
    if (!file) return nullptr;
    return DecodeMemory(file->bytes());
}

// Null without a sound device, for data of an unknown kind or when the device cannot load it.
std::unique_ptr<CDSoundBuffer> CSoundEffect_Element::DecodeMemory(std::span<const uint8_t> data)
{
    CDSoundDevice* device = Manager().device;
    if (device == nullptr) return nullptr;
    std::unique_ptr<CDSoundBuffer> buffer;
    switch (DetectSoundKind(data)) {
    case kSoundKindWav: buffer = device->LoadWaveFromMemory(data); break;
    case kSoundKindOgg: buffer = device->LoadOggFromMemory(data); break;
    default: LogDataError(__func__, __LINE__, "sound data is neither WAV nor Ogg (%zu bytes)", data.size()); break;
    }
    // A fresh buffer plays once; looping has to be switched on afterwards.
    if (buffer) buffer->SetLoop(0);
    return buffer;
}

// Stops and frees the old buffer first. Null is accepted and leaves the element unloaded.
void CSoundEffect_Element::AttachBuffer(std::unique_ptr<CDSoundBuffer> buffer)
{
    ReleaseBuffer();
    buffer_ = std::move(buffer);
}

int CSoundEffect_Element::SetVolume(int32_t v)
{
    if (!buffer_) return 1;
    // The value before scaling is kept, because each fade step passes it in again; keeping the
    // scaled one would shrink it anew every time.
    currentVolume = v;
    // Three factors follow one another: the element's volume, the fade level of its volume type in
    // percent, and its own fade-out. A call with 8000 on an element of volume 5000 gives 4000, a
    // level of 50 makes that 2000, and 3 of 4 fade frames left make it 1500.
    if (volume != kFullVolume) v = int32_t(float(volume) / 10000.0f * float(v));
    // An element marked nofade ignores the fade of its volume type but still follows its own
    // fade-out.
    if (nofade == 0) {
        const CSoundProc_Fade_SE* fade = GetSeFade(volumeType);
        if (fade != nullptr && fade->currentLevel != 100) v = v * fade->currentLevel / 100;
    }
    if (fadeTotal > 0) v = v * fadeLeft / fadeTotal;
    buffer_->SetVolume(v);
    return 1;
}

// GetCategoryVolume answers 0 while muted, so this silences the element then.
void CSoundEffect_Element::ApplyCategoryVolume()
{
    SetVolume(CSoundEffect_Manager::GetCategoryVolume(volumeType));
}

// Type 0 makes Play use the element's own buffer instead of a duplicate, and the volume set first
// is the one Play applies again.
void CSoundEffect_Element::PlayAsVoice()
{
    SetVolume(CSoundEffect_Manager::GetCategoryVolume(kVoiceType));
    type = 0;
    category = 0;
    Play();
}

int CSoundEffect_Element::Play()
{
    if (!buffer_) return 1;
    // A fade-out still running is dropped; otherwise the restarted sound would go on fading and be
    // stopped.
    fadeTotal = fadeLeft = 0;
    if (type == 1) {
        // Type 1 sounds on a duplicate, so the element's own buffer is not started here and the
        // late-start skip below does not apply.
        if (Manager().device != nullptr) Manager().device->PlayDuplicate(*buffer_);
        return 1;
    }
    const std::optional<uint32_t> position =
        lateStart != 0 ? LateStartPosition(*buffer_, startFrame - requestFrame) : std::optional<uint32_t>(0u);
    if (!position) return 1;  // started so late that the sound is over
    buffer_->PlayFrom(*position);
    // Applied again because the buffer may still carry the volume of the fade dropped above.
    SetVolume(currentVolume);
    return 1;
}

// Stops and rewinds, so the next start is from the beginning. Pause keeps the position instead.
int CSoundEffect_Element::StopNow()
{
    fadeTotal = fadeLeft = 0;
    if (buffer_) {
        buffer_->Stop();
        buffer_->Rewind();
    }
    return 1;
}

int CSoundEffect_Element::Pause()
{
    fadeTotal = fadeLeft = 0;
    if (buffer_) buffer_->Stop();
    return 1;
}

// Goes on from where Pause stopped. Both clear the fade, so the volume is set again without it.
int CSoundEffect_Element::Restart()
{
    fadeTotal = fadeLeft = 0;
    if (buffer_) buffer_->Play();
    SetVolume(currentVolume);
    return 1;
}

void CSoundEffect_Element::ReleaseBuffer()
{
    StopNow();
    buffer_.reset();
}

// Leaves category, volumes and frame numbers as they are; Reset clears those too.
void CSoundEffect_Element::Release()
{
    ReleaseBuffer();
    fileName.clear();
    type = 0;
    check = 0;
    prio = kNoPrio;
    nomute = 0;
    nofade = 0;
}

void CSoundEffect_Element::Reset()
{
    Release();
    category = -1;
    volume = kFullVolume;
    volumeType = 0;
    currentVolume = kFullVolume;
    fadeTotal = fadeLeft = 0;
    pathIndex = 0;
    userParam = 0;
    requestFrame = realRequestFrame = startFrame = 0;
    lateStart = 0;
}

uint32_t CSoundEffect_Element::GetBufferSize() const
{
    return buffer_ ? buffer_->GetSize() : 0;
}

bool CSoundEffect_Element::IsPlaying() const
{
    return buffer_ && buffer_->IsPlaying() != 0;
}

// ---- list ---------------------------------------------------------------------------------------

void CSEff_ElementList::Set(int32_t n, std::unique_ptr<CSoundEffect_Element> element)
{
    // The element is handed over by value, so one with a negative number is destroyed on return.
    if (n < 0) return;
    // Places between the old end and n are filled with null: setting number 2000 in an empty list
    // makes 2001 places.
    if (size_t(n) >= elements.size()) elements.resize(size_t(n) + 1);
    // An element already at this number is destroyed, which stops its sound.
    elements[size_t(n)] = std::move(element);
}

// Null for a number outside the list as well as for a gap in it.
CSoundEffect_Element* CSEff_ElementList::Get(int32_t n) const
{
    return n >= 0 && size_t(n) < elements.size() ? elements[size_t(n)].get() : nullptr;
}

int32_t CSEff_ElementList::CountElements() const
{
    return int32_t(std::count_if(elements.begin(), elements.end(), [](const auto& e) { return e != nullptr; }));
}

// ---- manager ------------------------------------------------------------------------------------

int32_t CSoundEffect_Manager::FindList(const char* name)
{
    const ListsGuard guard(ListsLock());
    if (name == nullptr) return -1;
    const auto& lists = Manager().lists;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i]->name == name) return int32_t(i);
    }
    return -1;
}

// The lock is released on return. A list taken out by name stays alive until the frame's sound
// step finds it silent, but RemoveAllLists frees it at once; a thread that keeps the pointer
// longer needs Lock().
CSEff_ElementList* CSoundEffect_Manager::GetList(const char* name)
{
    const ListsGuard guard(ListsLock());
    return ListAt(FindList(name));
}

CSoundEffect_Element* CSoundEffect_Manager::GetElement(const char* name, int32_t n)
{
    const ListsGuard guard(ListsLock());
    const CSEff_ElementList* list = GetList(name);
    return list != nullptr ? list->Get(n) : nullptr;
}

// Refuses a null name and one already in use; ReplaceList is the way to swap a list.
CSEff_ElementList* CSoundEffect_Manager::AddList(const char* name)
{
    const ListsGuard guard(ListsLock());
    if (name == nullptr || FindList(name) >= 0) return nullptr;
    auto list = std::make_unique<CSEff_ElementList>();
    list->name = name;
    list->elements.reserve(1024);
    return ReplaceList(std::move(list));
}

CSEff_ElementList* CSoundEffect_Manager::ReplaceList(std::unique_ptr<CSEff_ElementList> list)
{
    const ListsGuard guard(ListsLock());
    // Sounds of the old list that play once may finish. Queued requests for it are dropped, since
    // their numbers meant its elements.
    TakeOutLists(list->name.c_str(), false);
    // Taken after the old list is out and the rest are renumbered, so it equals the position the
    // list gets.
    list->index = int32_t(Manager().lists.size());
    Manager().lists.push_back(std::move(list));
    return Manager().lists.back().get();
}

// Stops the list's sounds, unlike ReplaceList. The result is 0 when there were no lists at all,
// and 1 even if the name was not found.
int CSoundEffect_Manager::RemoveList(const char* name)
{
    return TakeOutLists(name, true);
}

// Frees the lists and the retired ones at once instead of retiring them, so no element pointer may
// be held across this call. The count leaves out the retired lists.
int32_t CSoundEffect_Manager::RemoveAllLists()
{
    const ListsGuard guard(ListsLock());
    ClearPlayRecords();
    const int32_t count = int32_t(Manager().lists.size());
    Manager().lists.clear();
    Manager().retired.clear();
    return count;
}

// Wraps the single element in a nameless list so that it gets the same treatment: a sound that
// plays once may finish, a looping one stops.
void CSoundEffect_Manager::RetireElement(std::unique_ptr<CSoundEffect_Element> element)
{
    if (!element) return;
    auto holder = std::make_unique<CSEff_ElementList>();
    holder->elements.push_back(std::move(element));
    const ListsGuard guard(ListsLock());
    Retire(std::move(holder), false);
}

// For callers that make several calls or use element pointers in between. The lock is recursive,
// so the same thread can go on calling the manager while holding it.
std::unique_lock<std::recursive_mutex> CSoundEffect_Manager::Lock()
{
    return std::unique_lock<std::recursive_mutex>(ListsLock());
}

void CSoundEffect_Manager::ClearPlayRecords()
{
    const ListsGuard guard(ListsLock());
    Manager().playQueue.clear();
}

int CSoundEffect_Manager::AdmitRequest(const CSEff_ElementList& list, const CSoundEffect_Element& element)
{
    const ListsGuard guard(ListsLock());
    // Elements without a category compete with nothing.
    if (element.category < 0) return 1;
    const int16_t n = element.prio;
    for (SE_PLAY_REQUEST& request : Manager().playQueue) {
        if (request.listIndex != list.index) continue;
        // A superseded request holds element -1, which Get turns into null, so it takes no further
        // part.
        const CSoundEffect_Element* queued = list.Get(request.element);
        if (queued == nullptr || queued->category != element.category) continue;
        const int16_t q = queued->prio;
        bool refuse = false;
        bool supersede = false;
        // A newcomer without priority supersedes whatever is queued in its category.
        if (n == kNoPrio) {
            supersede = true;
        } else if (n < 0 && q == kNoPrio) {
            // A negative priority yields to a queued request that has none.
            refuse = true;
        } else if (q > n) {
            // The queued request ranks higher: 5 queued keeps out a new 3, while a new 7
            // supersedes it.
            refuse = true;
        } else if (q == n) {
            // On a tie the newcomer normally wins. It loses if the shared priority is negative, if
            // the queued element has check 1, or if its own check is 2.
            refuse = n < 0 || queued->check == 1 || element.check == 2;
            supersede = !refuse;
        } else {
            supersede = true;
        }
        if (refuse) return 0;
        // Marked and not erased, because the queue is being walked; UpdateSoundEffects passes over
        // the mark.
        if (supersede) request.element = -1;
    }
    return 1;
}

// Queues the sound without starting it; 1 means queued. UpdateSoundEffects weighs it against the
// sounds playing by then and may still turn it down.
int CSoundEffect_Manager::Play(const char* listName, int32_t n)
{
    const ListsGuard guard(ListsLock());
    CSEff_ElementList* list = GetList(listName);
    CSoundEffect_Element* element = list != nullptr ? list->Get(n) : nullptr;
    if (element == nullptr || !AdmitRequest(*list, *element)) return 0;
    SoundEffectManagerState& m = Manager();
    // Index and number instead of pointers, so a request cannot outlive the element it names;
    // TakeOutLists keeps the index right.
    m.playQueue.push_back(SE_PLAY_REQUEST{list->index, n});
    if (m.soundMode == 0) {
        element->requestFrame = element->realRequestFrame = m.soundFrame;
    } else if (m.soundMode == 1) {
        // During a resimulation the two differ: requestFrame is the simulated frame, from which a
        // late start is measured, and realRequestFrame the frame the program has really reached.
        element->requestFrame = m.resimFrame;
        element->realRequestFrame = m.soundFrame;
    }
    return 1;
}

// Starts the sound at once instead of waiting for the frame's step, except in a resimulation,
// where it is queued like any other. 1 means the request was admitted, not that it sounds: a
// higher priority or the mute can still hold it back.
int CSoundEffect_Manager::PlaySystemSe(int32_t n)
{
    const ListsGuard guard(ListsLock());
    SoundEffectManagerState& m = Manager();
    if (m.soundMode == 1) return Play(kSystemList, n);
    if (m.soundMode != 0 && m.soundMode != 2) return 0;
    CSEff_ElementList* list = GetList(kSystemList);
    CSoundEffect_Element* element = list != nullptr ? list->Get(n) : nullptr;
    if (element == nullptr || !AdmitRequest(*list, *element)) return 0;
    if (m.soundMode == 0) element->requestFrame = element->realRequestFrame = m.soundFrame;
    if (element->category < 0 ||
        StopForCategory(list->index, element->category, element->prio, element->type, 0) != 0) {
        StartElement(*element);
    }
    return 1;
}

int CSoundEffect_Manager::StopForCategory(int32_t listIndex, int32_t category, int32_t prio, int32_t check,
                                          int32_t frames)
{
    const ListsGuard guard(ListsLock());
    CSoundEffect_Element* playing = FindPlayingInCategory(listIndex, category);
    // Nothing plays in the category, or it is negative, or the list does not exist: the way is
    // free.
    if (playing == nullptr) return 1;
    const int32_t e = playing->prio;
    bool stop = false;
    // The caller's sound has no priority of its own and takes over whatever plays.
    if (prio == kNoPrio) {
        stop = true;
    } else if (prio < 0) {
        // A negative priority displaces just a lower one: -5 stops a sound of -8 but gives way to
        // -5, -3, 0 and to a sound without priority.
        if (e == kNoPrio || e >= prio) return 0;
        stop = true;
    } else if (e <= 0) {
        // The caller's priority is zero or more here, and a playing sound of zero or less gives
        // way to it.
        stop = true;
    } else if (prio < e) {
        return 0;
    } else if (prio > e) {
        stop = true;
    } else if (check < 0) {
        // Equal priorities from here on. A negative check forces the stop; otherwise the playing
        // sound stays if its check is 1 or the caller's is 2.
        stop = true;
    } else if (playing->check == 1 || check == 2) {
        return 0;
    } else {
        stop = true;
    }
    if (stop) StopOrFade(*playing, frames);
    return 1;
}

// The first match in number order. Only the elements' own buffers are looked at.
CSoundEffect_Element* CSoundEffect_Manager::FindPlayingInCategory(int32_t listIndex, int32_t category)
{
    const ListsGuard guard(ListsLock());
    const CSEff_ElementList* list = ListAt(listIndex);
    if (list == nullptr || category < 0) return nullptr;
    for (const auto& element : list->elements) {
        if (element && element->category == category && element->IsPlaying()) return element.get();
    }
    return nullptr;
}

// Takes no lock itself; the manager's callers hold it. Answers 0 when the mute holds the sound
// back, unless the element is marked nomute, and during a resimulation.
int CSoundEffect_Manager::StartElement(CSoundEffect_Element& element)
{
    SoundEffectManagerState& m = Manager();
    if (m.mute != 0 && element.nomute == 0) return 0;
    if (m.soundMode == 1) return 0;
    // Set in the catch-up step, where Play then skips the frames between requestFrame and
    // startFrame.
    element.lateStart = m.soundMode == 2 ? 1 : 0;
    element.startFrame = m.soundFrame;
    element.Play();
    return 1;
}

// A number of 0 or more names one element, a negative one means the whole list. Returns how many
// sounds were stopped or began to fade.
int32_t CSoundEffect_Manager::FadeOutList(int32_t listIndex, int32_t n, int32_t frames)
{
    const ListsGuard guard(ListsLock());
    CSEff_ElementList* list = ListAt(listIndex);
    if (list == nullptr) return 0;
    auto consider = [&](CSoundEffect_Element* element, bool all) {
        if (element == nullptr || !element->IsLoaded() || !element->IsPlaying()) return 0;
        // Elements marked nomute are spared when the whole list goes, but not when they are named
        // by number.
        if (all && element->nomute != 0) return 0;
        StopOrFade(*element, frames);
        return 1;
    };
    if (n >= 0) {
        if (size_t(n) >= list->elements.size()) return 0;
        return consider(list->Get(n), false);
    }
    int32_t count = 0;
    for (const auto& element : list->elements) count += consider(element.get(), true);
    return count;
}

void CSoundEffect_Manager::StopElements(const char* listName, int32_t n, int32_t frames)
{
    const ListsGuard guard(ListsLock());
    if (listName == nullptr || *listName == '\0') {
        // An empty or null name means every list; an unknown one reaches FadeOutList as -1 and
        // does nothing.
        for (size_t i = 0; i < Manager().lists.size(); ++i) FadeOutList(int32_t(i), n, frames);
        return;
    }
    FadeOutList(FindList(listName), n, frames);
}

int CSoundEffect_Manager::StopCategory(const char* listName, int32_t category, int32_t prio, int32_t check,
                                       int32_t frames)
{
    const ListsGuard guard(ListsLock());
    if (listName == nullptr) return 0;
    if (*listName != '\0') return StopForCategory(FindList(listName), category, prio, check, frames);
    int result = 1;
    for (size_t i = 0; i < Manager().lists.size(); ++i) {
        // Goes on after a refusal, so the remaining lists are handled too; the result is 0 if at
        // least one refused.
        if (StopForCategory(int32_t(i), category, prio, check, frames) == 0) result = 0;
    }
    return result;
}

void CSoundEffect_Manager::StopAll()
{
    const ListsGuard guard(ListsLock());
    // Stops at once, sparing elements marked nomute. The retired lists below are stopped without
    // that exception.
    for (size_t i = 0; i < Manager().lists.size(); ++i) FadeOutList(int32_t(i), -1, 0);
    for (const auto& list : Manager().retired) {
        for (const auto& element : list->elements) {
            if (element) element->StopNow();
        }
    }
    ClearPlayRecords();
    if (Manager().device != nullptr) Manager().device->ReleaseDuplicates();
    SeFadesReset();
}

void CSoundEffect_Manager::SetCategoryVolume(int32_t volume, int32_t type)
{
    const ListsGuard guard(ListsLock());
    // A retired sound still playing to its end follows the volume too.
    for (const auto* group : {&Manager().lists, &Manager().retired}) {
        for (const auto& list : *group) {
            for (const auto& element : list->elements) {
                // A negative type reaches every element but changes none of the eight stored
                // volumes.
                if (element && (type < 0 || element->volumeType == type)) element->SetVolume(volume);
            }
        }
    }
    if (type >= 0 && type < 8) Manager().volumes[type] = volume;
}

int32_t CSoundEffect_Manager::GetCategoryVolume(int32_t type)
{
    const ListsGuard guard(ListsLock());
    // Muting answers 0 and leaves the stored volumes alone, so they apply again once it ends.
    if (Manager().mute != 0 || type < 0 || type >= 8) return 0;
    return Manager().volumes[type];
}

void CSoundEffect_Manager::StopRequestsFromFrame()
{
    const ListsGuard guard(ListsLock());
    SoundEffectManagerState& m = Manager();
    for (size_t i = 0; i < m.lists.size(); ++i) {
        const auto& elements = m.lists[i]->elements;
        for (size_t n = 0; n < elements.size(); ++n) {
            // Compares the real frame, not the simulated one: what was requested in the current
            // frame or later stops at once.
            if (elements[n] && elements[n]->realRequestFrame >= m.soundFrame) {
                FadeOutList(int32_t(i), int32_t(n), 0);
            }
        }
    }
}

void CSoundEffect_Manager::BeginResimulation(int32_t framesBack)
{
    // Done before the mode changes, with the sound frame still at the point where the resimulation
    // begins.
    StopRequestsFromFrame();
    SoundEffectManagerState& m = Manager();
    // Subtracted as unsigned, where wrapping is well defined. From sound frame 100, going 8 back
    // gives 92.
    m.resimFrame = int32_t(uint32_t(m.soundFrame) - uint32_t(framesBack));
    m.soundMode = 1;
}

// Mode 2 lasts for this one update, which starts the requests queued meanwhile. A sound requested
// at frame 92 and started at 100 skips its first 8 frames, 8/60 of a second. The update must come
// after leaving mode 1, in which it returns at once.
void CSoundEffect_Manager::EndResimulation()
{
    Manager().soundMode = 2;
    UpdateSoundEffects();
    Manager().soundMode = 0;
    ApplyPendingBgmChange();
}

void UpdateSoundEffects()
{
    const ListsGuard guard(ListsLock());
    SoundEffectManagerState& m = Manager();
    // The queue is kept, and EndResimulation has it played.
    if (m.soundMode == 1) return;
    // Starting an element cannot add requests, so the queue is walked as it stands.
    for (const SE_PLAY_REQUEST& request : m.playQueue) {
        CSEff_ElementList* list = ListAt(request.listIndex);
        CSoundEffect_Element* element = list != nullptr ? list->Get(request.element) : nullptr;
        // The request was superseded, or its number is empty in the list that now has this index.
        if (element == nullptr) continue;
        if (element->category < 0 ||
            CSoundEffect_Manager::StopForCategory(request.listIndex, element->category, element->prio, element->type,
                                                  0) != 0) {
            CSoundEffect_Manager::StartElement(*element);
        }
    }
    m.playQueue.clear();
    // While fades are held the counters stand still and the volumes stay as they are.
    if (m.fadeHold == 0) {
        for (const auto* group : {&m.lists, &m.retired}) {
            for (const auto& list : *group) {
                for (const auto& element : list->elements) {
                    if (!element || element->fadeTotal <= 0) continue;
                    // A fade of 5 frames runs through 4/5, 3/5, 2/5 and 1/5 of the volume, and the
                    // fifth step stops the sound.
                    element->fadeLeft = int16_t(element->fadeLeft - 1);
                    if (element->fadeLeft > 0) {
                        element->SetVolume(element->currentVolume);
                    } else {
                        element->StopNow();
                    }
                }
            }
        }
    }
    // This step runs on the frame's thread between its uses of elements: a retired list none of
    // whose sounds plays can go.
    std::erase_if(m.retired, [](const auto& list) { return !AnyPlaying(*list); });
    if (m.device != nullptr) m.device->SweepDuplicates();
}

void SetSeCategoryVolumes(std::span<const SeVolumePair> pairs)
{
    // Asked before the lock is taken, so the query does not run while loader threads are kept
    // waiting.
    const bool allowed = IsSoundAllowed();
    const ListsGuard guard(ListsLock());
    for (const SeVolumePair& pair : pairs) CSoundEffect_Manager::SetCategoryVolume(pair.volume, pair.type);
    // Set after the volumes. The mute holds back new starts and makes GetCategoryVolume answer 0,
    // but does not itself stop sounds already playing.
    Manager().mute = allowed ? 0 : 1;
}

// Returns 0 just when the list does not exist; a file that fails to load is logged and the result
// is still 1.
int32_t ReloadSeList(const char* name)
{
    // The files to load are taken under the lock; each is decoded outside it, so the frame's sound
    // step never waits for a decode, and handed to its element, found again by number, under it.
    std::vector<std::pair<int32_t, std::string>> files;
    {
        const ListsGuard guard(ListsLock());
        CSEff_ElementList* list = CSoundEffect_Manager::GetList(name);
        if (list == nullptr) return 0;
        for (size_t n = 0; n < list->elements.size(); ++n) {
            CSoundEffect_Element* element = list->elements[n].get();
            if (element == nullptr || element->fileName.empty()) continue;
            // Taking the name out means a file is loaded once: a second reload of the same list
            // finds nothing to do, also for files that failed.
            files.emplace_back(int32_t(n), std::move(element->fileName));
            // A moved-from string has no guaranteed content, so it is emptied outright.
            element->fileName.clear();
        }
    }
    for (const auto& [n, file] : files) {
        std::unique_ptr<CDSoundBuffer> buffer = CSoundEffect_Element::DecodeFile(file.c_str());
        if (!buffer) LogDataError(__func__, __LINE__, "sound effect not loaded: %s.wav", file.c_str());
        const ListsGuard guard(ListsLock());
        // The list may have been replaced or removed during the decode, so the element is looked
        // up again by name and number; if it is gone the buffer is dropped. A null buffer leaves
        // the element silent.
        if (CSoundEffect_Element* element = CSoundEffect_Manager::GetElement(name, n)) element->AttachBuffer(std::move(buffer));
    }
    return 1;
}
