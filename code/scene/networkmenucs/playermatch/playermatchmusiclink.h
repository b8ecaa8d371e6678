// The player match's menu music: the link through which its screens start, poll and show the
// online menu's music loader, and the game's link, which runs that loader when the online menu's
// music words give the player match a slot of its own.
#pragma once

// The online menu's music loader as the container's first step waits for it.
class CPlayerMatchMusicLink {
public:
    virtual ~CPlayerMatchMusicLink() = default;
    // Starts loading the menu music; false when the player match has no music of its own.
    virtual bool StartMusic() = 0;
    // True while the music loads, the frame on which the load ends included.
    virtual bool PollMusic() = 0;
    // The now-loading display while the music loads.
    virtual void DrawLoading() = 0;
};

CPlayerMatchMusicLink& GamePlayerMatchMusicLink();
