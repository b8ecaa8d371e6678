#include "code/sceneproc/sound/menusample.h"

#include <memory>
#include <string>

#include "code/sceneproc/system/startupwords.h"
#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr const char* kDefaultVoiceSample = "./se/mainmenu_se/chr100/sys_010_s_0600";
constexpr int32_t kMenuSampleVoiceCategory = 1;
constexpr int32_t kPageEffectSample = 6;

// The slot is used under the sound-effect manager's lock: loader threads (the system voice set)
// put a new element in it while the frame may be playing the one there.
std::unique_ptr<CSoundEffect_Element> g_sample;
bool g_samplePlayed = false;

// A new element (full volume) playing the buffer takes the slot; the one there is retired, so a
// line that plays runs to its end and the frame still holding it keeps a live element.
void PutSample(std::unique_ptr<CDSoundBuffer> buffer)
{
    auto sample = std::make_unique<CSoundEffect_Element>();
    sample->volume = CSoundEffect_Element::kFullVolume;
    sample->AttachBuffer(std::move(buffer));
    const auto lock = CSoundEffect_Manager::Lock();
    CSoundEffect_Manager::RetireElement(std::move(g_sample));
    g_sample = std::move(sample);
}

}  // namespace

void LoadMenuVoiceSample()
{
    // Decoded before the lock is taken, so the frame's sound step never waits for a file.
    const std::string path = std::string("./se/mainmenu_se/") + CurrentNavigatorFolder() + "/sys_010_s_0600";
    std::unique_ptr<CDSoundBuffer> buffer = CSoundEffect_Element::DecodeFile(path.c_str());
    if (!buffer) buffer = CSoundEffect_Element::DecodeFile(kDefaultVoiceSample);
    PutSample(std::move(buffer));
}

void ReloadMenuVoiceSample() { LoadMenuVoiceSample(); }

void LoadAnnounceSample()
{
    PutSample(CSoundEffect_Element::DecodeFile("se/normal_se/announce/system/Sys00_1000"));
}

void LoadDefaultVoiceSample()
{
    std::unique_ptr<CDSoundBuffer> buffer = CSoundEffect_Element::DecodeFile(kDefaultVoiceSample);
    const auto lock = CSoundEffect_Manager::Lock();
    if (g_sample) g_sample->AttachBuffer(std::move(buffer));
}

void ApplyMenuSampleVolume()
{
    const auto lock = CSoundEffect_Manager::Lock();
    if (!g_sample) return;
    g_sample->volumeType = kMenuSampleVoiceCategory;
    g_sample->ApplyCategoryVolume();
}

void PlayMenuSample()
{
    const auto lock = CSoundEffect_Manager::Lock();
    if (!g_sample) return;
    ApplyMenuSampleVolume();
    g_sample->Play();
    g_samplePlayed = true;
}

void StopMenuSample()
{
    const auto lock = CSoundEffect_Manager::Lock();
    if (g_sample) g_sample->StopNow();
}

bool IsMenuSamplePlaying()
{
    const auto lock = CSoundEffect_Manager::Lock();
    return g_sample && g_sample->IsPlaying();
}

bool HasMenuSample()
{
    const auto lock = CSoundEffect_Manager::Lock();
    return g_sample != nullptr;
}

void ReleaseMenuSample()
{
    const auto lock = CSoundEffect_Manager::Lock();
    g_sample.reset();
}

void ReleaseMenuSampleAndFlag()
{
    const auto lock = CSoundEffect_Manager::Lock();
    g_sample.reset();
    g_samplePlayed = false;
}

bool WasMenuSamplePlayed()
{
    const auto lock = CSoundEffect_Manager::Lock();
    return g_samplePlayed;
}

void PlaySoundPageEffect() { CSoundEffect_Manager::PlaySystemSe(kPageEffectSample); }

void StopSoundPageEffect()
{
    const auto lock = CSoundEffect_Manager::Lock();
    if (CSoundEffect_Element* effect = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, kPageEffectSample))
        effect->StopNow();
}

void StopSoundPageSamples()
{
    StopMenuSample();
    StopSoundPageEffect();
}

CSoundEffect_Element* GetMenuSampleElement()
{
    const auto lock = CSoundEffect_Manager::Lock();
    return g_sample.get();
}
