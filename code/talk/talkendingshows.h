// The shows that close an arcade ending talk: the staff roll with the ending music, then the
// ending's last pictures; and the ending they show, chosen for the route's set and character
// (the roll's set-up and length, the picture set, the music).
#pragma once

#include <cstdint>

#include "code/talk/talkending.h"
#include "code/talk/talkloader.h"

class CTalkSoundChannels;

// The special arcade script sets (6 and 7), whose endings have variants and talks of their own.
bool IsSpecialEndingSet(int32_t scriptSet);

class CTalkEndingShows {
public:
    // The music player the ending music plays on (not the store-only channel 99 of the commands).
    static constexpr int32_t kMusicPlayer = 2;

    // No ending chosen: the default roll length, picture set 0.
    void Clear();
    // The roll and the pictures freed.
    void Release();
    // Chooses the ending of the set (the variant for the special sets) and character; its music
    // is kept on the sound channels.
    void Select(int32_t set, int32_t variant, int32_t chara, CTalkSoundChannels& sound);
    // The loader thread's ending task: the staff roll, the last pictures and the ending music; a
    // roll or a last picture that cannot be read fails it.
    TalkLoadStatus Load(const CTalkLoader& loader, CTalkSoundChannels& sound);
    // The ending music from its beginning: on the roll's request, or (for the last pictures) unless
    // it already plays.
    void StartMusic(bool onRequest, CTalkSoundChannels& sound);
    void Draw() const;

    CTalkStaffRoll staffRoll;
    CTalkEndingLastCG lastPictures;
    int32_t lengthFactor = 94;
    int32_t set = 0;
    // The last pictures follow the roll (else the follow-up talk or the talk's end).
    bool lastPicturesAfterRoll = false;
};
