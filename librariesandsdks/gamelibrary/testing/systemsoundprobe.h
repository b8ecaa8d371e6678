// Records which "normal_se" elements the menus asked to play in a frame: the system list gets
// empty elements for the menu sounds, and each frame stamp tells this frame's requests apart.
#pragma once

#include <cstdint>
#include <memory>

#include "librariesandsdks/gamelibrary/soundeffectlist.h"

class SystemSoundProbe {
public:
    SystemSoundProbe()
    {
        CSEff_ElementList* list = CSoundEffect_Manager::AddList(CSoundEffect_Manager::kSystemList);
        for (int n : {143, 150, 151, 156, 168, 280}) list->Set(n, std::make_unique<CSoundEffect_Element>());
    }
    ~SystemSoundProbe() { CSoundEffect_Manager::RemoveList(CSoundEffect_Manager::kSystemList); }
    SystemSoundProbe(const SystemSoundProbe&) = delete;
    SystemSoundProbe& operator=(const SystemSoundProbe&) = delete;
    // Starts a new frame stamp.
    void NextFrame() { GetSoundEffectManagerState().soundFrame = ++stamp_; }
    [[nodiscard]] bool Played(int n) const
    {
        const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, n);
        return e != nullptr && e->requestFrame == stamp_;
    }

private:
    int32_t stamp_ = 1000;
};
