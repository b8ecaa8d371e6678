// A fresh sound-effect manager on an offline sound device for one test, and small sound images.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "librariesandsdks/dxtools/sound/directsoundapp.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "librariesandsdks/gamelibrary/soundproc.h"
#include "librariesandsdks/dxtools/testing/soundwriter.h"

class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::move(GetSoundEffectManagerState());
        GetSoundEffectManagerState() = SoundEffectManagerState{};
        device_.InitOffline();
        SoundEffectManagerState& m = GetSoundEffectManagerState();
        m.device = &device_;
        m.volumes[0] = m.volumes[1] = 10000;
        SeFadesReset();
    }
    void TearDown() override
    {
        CSoundEffect_Manager::RemoveAllLists();
        SeFadesReset();
        GetSoundEffectManagerState() = std::move(saved_);
    }

    // A mono 44,100 Hz 16-bit WAV of a constant level (so a render shows its gain directly).
    static std::vector<uint8_t> LevelWav(float level, uint32_t frames)
    {
        return soundfile::WriteWav(1, 44100, 16, soundfile::FloatToPcm(std::vector<float>(frames, level), 16));
    }
    // An element of the list at number n holding a loaded sound.
    static CSoundEffect_Element* AddElement(CSEff_ElementList& list, int32_t n, float level = 0.5f,
                                            uint32_t frames = 4410)
    {
        auto element = std::make_unique<CSoundEffect_Element>();
        EXPECT_EQ(element->LoadFromMemory(LevelWav(level, frames)), 1);
        CSoundEffect_Element* raw = element.get();
        list.Set(n, std::move(element));
        return raw;
    }
    // Left channel of the next frames of the mix.
    std::vector<float> RenderLeft(size_t frames)
    {
        std::vector<float> stereo(frames * 2);
        device_.GetMixer()->RenderFloat(stereo);
        std::vector<float> left(frames);
        for (size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
        return left;
    }

    CDSoundDevice device_;

private:
    SoundEffectManagerState saved_;
};
