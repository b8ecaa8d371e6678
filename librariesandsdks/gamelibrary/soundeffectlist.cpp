#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <optional>

#include "librariesandsdks/dxtools/dxfile.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

SoundEffectManagerState g_seManager;
CAsyncSoundLoader g_systemSoundLoader;

std::optional<WholeFile> ReadSoundFile(const std::string& path)
{
    for (const char* ext : {"", ".ogg", ".wav"}) {
        std::optional<WholeFile> file = ReadWholeFile((path + ext).c_str());
        if (file) {
            return file;
        }
    }
    return std::nullopt;
}

constexpr int32_t kVoiceVolumeType = 1;

}  // namespace

bool CSoundEffect_Element::LoadFile(const char* path)
{
    data_.clear();
    path_ = path != nullptr ? path : "";
    const std::optional<WholeFile> file = ReadSoundFile(path_);
    if (!file) {
        return false;
    }
    return LoadFromMemory(file->bytes());
}

bool CSoundEffect_Element::LoadFromMemory(std::span<const uint8_t> data)
{
    data_.assign(data.begin(), data.end());
    return !data_.empty();
}

void CSoundEffect_Element::SetVolume(int32_t volume)
{
    if (IsLoaded()) {
        currentVolume_ = volume;
    }
}

void CSoundEffect_Element::Play()
{
    if (IsLoaded()) {
        ++playCount_;
    }
}

void CSoundEffect_Element::Reset()
{
    *this = CSoundEffect_Element{};
}

SoundEffectManagerState& GetSoundEffectManagerState()
{
    return g_seManager;
}

CSEff_ElementList* FindSeList(const char* name)
{
    const std::string wanted = name != nullptr ? name : "";
    for (const auto& list : g_seManager.lists) {
        if (list->name == wanted) {
            return list.get();
        }
    }
    return nullptr;
}

CSEff_ElementList* AddSeList(const char* name)
{
    if (FindSeList(name) != nullptr) {
        return nullptr;
    }
    auto list = std::make_unique<CSEff_ElementList>();
    list->index = static_cast<int32_t>(g_seManager.lists.size());
    list->name = name != nullptr ? name : "";
    g_seManager.lists.push_back(std::move(list));
    return g_seManager.lists.back().get();
}

int32_t GetSeCategoryVolume(int32_t type)
{
    if (g_seManager.mute != 0 || type < 0 || type >= 8) {
        return 0;
    }
    return g_seManager.volumes[type];
}

bool CSoundEffect_Manager::Play(const char* list, int32_t element)
{
    if (!g_seManager.enabled) {
        return false;
    }
    const CSEff_ElementList* found = FindSeList(list);
    if (found == nullptr || element < 0 || static_cast<std::size_t>(element) >= found->elements.size() ||
        found->elements[static_cast<std::size_t>(element)] == nullptr) {
        return false;
    }
    std::vector<SE_PLAY_REQUEST>& queue = g_seManager.playQueue;
    if (queue.size() >= SoundEffectManagerState::kPlayQueueCapacity) {
        queue.erase(queue.begin());
    }
    queue.push_back(SE_PLAY_REQUEST{found->index, element});
    return true;
}

bool LoadNormalSeList()
{
    // The list is a list script that the sound-effect list reader turns into elements; until that
    // reader exists the list "normal_se" is made empty, and a missing file is no error.
    CSEff_ElementList* list = FindSeList("normal_se");
    if (list == nullptr) {
        list = AddSeList("normal_se");
    }
    list->elements.clear();
    return true;
}

int32_t ReloadSeList(const char* name)
{
    CSEff_ElementList* list = FindSeList(name);
    if (list == nullptr) {
        return 0;
    }
    int32_t loaded = 0;
    for (const auto& element : list->elements) {
        if (element != nullptr && !element->IsLoaded() && !element->GetPath().empty()) {
            const std::string path = element->GetPath();
            loaded += element->LoadFile(path.c_str()) ? 1 : 0;
        }
    }
    return loaded;
}

void CAsyncSoundLoader::Cancel()
{
    // With no file worker or loader thread to stop, cancelling frees what the load holds.
    cancel = 1;
    element.Reset();
    file.Close();
    state = kIdle;
}

void CAsyncSoundLoader::Reset()
{
    cancel = 0;
    state = kIdle;
    file.Close();
    element.Reset();
    target_ = nullptr;
}

void CAsyncSoundLoader::BuildBuffer()
{
    // The read data goes to the element when the whole file arrived (a failed or short read builds
    // nothing, and the start then plays nothing); the file is closed either way.
    if (file.IsOpen() && file.hasReadBuffer && file.error == 0) {
        const std::vector<uint8_t>& data = target_ != nullptr ? *target_ : file.readBuffer;
        if (file.size != 0 && data.size() >= file.size) {
            element.LoadFromMemory(std::span<const uint8_t>(data.data(), file.size));
        }
    }
    file.Close();
    state = kStart;
}

void CAsyncSoundLoader::Poll()
{
    switch (state) {
    case kReading:
        // The read has no worker to wait for: it is done.
        cancel = 0;
        state = kCreating;
        BuildBuffer();
        break;
    case kStart:
        StartPlayback();
        break;
    case kPlaying:
        // Without a device the sound has nothing left to play.
        state = kEnded;
        break;
    default:
        break;
    }
}

void CAsyncSoundLoader::StartPlayback()
{
    if (state != kStart) {
        return;
    }
    element.SetVolume(GetSeCategoryVolume(kVoiceVolumeType));
    element.type = 0;
    element.category = 0;
    element.Play();
    state = kPlaying;
}

bool CAsyncSoundLoader::IsActive() const
{
    switch (state) {
    case kReading:
    case kCreating:
    case kStart:
    case kPlaying:
    case kReady:
        return true;
    default:
        return false;
    }
}

bool CAsyncSoundLoader::IsReadDone() const
{
    return !file.IsOpen() || file.hasReadBuffer;
}

CAsyncSoundLoader& GetSystemSoundLoader()
{
    return g_systemSoundLoader;
}
