#include "code/sceneproc/sound/menusample.h"

#include <memory>
#include <string>

#include "code/sceneproc/system/startupwords.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr const char* kDefaultVoiceSample = "./se/mainmenu_se/chr100/sys_010_s_0600";
constexpr int32_t kMenuSampleVoiceCategory = 1;
constexpr int32_t kPageEffectSample = 6;

std::unique_ptr<CSoundEffect_Element> g_sample;
bool g_samplePlayed = false;

CSoundEffect_Element& NewSample()
{
    g_sample = std::make_unique<CSoundEffect_Element>();
    g_sample->volume = CSoundEffect_Element::kFullVolume;
    return *g_sample;
}

}  // namespace

void LoadMenuVoiceSample()
{
    CSoundEffect_Element& sample = NewSample();
    const std::string path = std::string("./se/mainmenu_se/") + CurrentNavigatorFolder() + "/sys_010_s_0600";
    if (sample.LoadFile(path.c_str()) == 0) sample.LoadFile(kDefaultVoiceSample);
}

void ReloadMenuVoiceSample() { LoadMenuVoiceSample(); }

void LoadAnnounceSample()
{
    NewSample().LoadFile("se/normal_se/announce/system/Sys00_1000");
}

void LoadDefaultVoiceSample()
{
    if (g_sample) g_sample->LoadFile(kDefaultVoiceSample);
}

void ApplyMenuSampleVolume()
{
    if (!g_sample) return;
    g_sample->volumeType = kMenuSampleVoiceCategory;
    g_sample->ApplyCategoryVolume();
}

void PlayMenuSample()
{
    if (!g_sample) return;
    ApplyMenuSampleVolume();
    g_sample->Play();
    g_samplePlayed = true;
}

void StopMenuSample()
{
    if (g_sample) g_sample->StopNow();
}

bool IsMenuSamplePlaying() { return g_sample && g_sample->IsPlaying(); }
bool HasMenuSample() { return g_sample != nullptr; }
void ReleaseMenuSample() { g_sample.reset(); }

void ReleaseMenuSampleAndFlag()
{
    g_sample.reset();
    g_samplePlayed = false;
}

bool WasMenuSamplePlayed() { return g_samplePlayed; }

void PlaySoundPageEffect() { CSoundEffect_Manager::PlaySystemSe(kPageEffectSample); }

void StopSoundPageEffect()
{
    if (CSoundEffect_Element* effect = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, kPageEffectSample))
        effect->StopNow();
}

void StopSoundPageSamples()
{
    StopMenuSample();
    StopSoundPageEffect();
}

CSoundEffect_Element* GetMenuSampleElement() { return g_sample.get(); }
