// The battle announcers: the round call (with the opening sequence of the first round), the
// FIGHT call that ends the round intro, the finish call at a round's end and the winner call with
// the winner's name plate. Each builds its animation in code when it starts (frames of the
// loaded ".pat" data, sound tags of the "normal_se" list, labels and jumps), counts the battle
// frames while it is active and raises its finished flag at a fixed frame, which the round flow
// and the intro sequence wait on. The announcer owner (GetBtlAnnounce) holds the animation data.
// All four are the current battle's and save and load their state with it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code/panimanager/pani_frame.h"
#include "base/bytestream.h"

class CBtlAnnounce;

// What the FIGHT, finish and winner calls share: the animation a call plays, and the frame
// counter that stops the call at its stop frame and raises its finished flag at its finish frame.
class CBtlAnnounceCall {
public:
    virtual ~CBtlAnnounceCall() { animes.Finalize(); }
    // One battle frame; 0 while the call is not active.
    int Update();
    int Render();
    int Stop();
    int IsFinished() const { return finished; }
    void ReleaseAnimes() { animes.Finalize(); }

    int32_t active = 0;
    int32_t finished = 0;
    CBtlAnnounce* owner = nullptr;
    CPaniData_AnimeManager animes;
    int32_t counter = 0;
    int32_t finishFrame = 0;
    int32_t stopFrame = 0;
};

class CBtlAnnounce_Fight : public CBtlAnnounceCall {
public:
    void Init();
    int Start();
    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);

    int32_t tutorialFlag = 0;
};

class CBtlAnnounce_Ko : public CBtlAnnounceCall {
public:
    void Init();
    int StartFinishAnnouncement();
    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);

    int32_t finishKind = 0;  // 0 down, 1 break, 2/3 double KO, 4 time up, 8 SUCCESS, 9 FAILED
    int32_t tutorialFlag = 0;
    int32_t noCall = 0;
};

class CBtlAnnounce_Winner : public CBtlAnnounceCall {
public:
    void Init();
    int StartWinnerAnnouncement();
    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);

    int32_t winnerKind = 0;  // 0 none, 1 a winner, 4 a draw
    int32_t winnerSide = 0;
    int32_t nameCall = 0;
    int32_t perfect = 0;
};

class CBtlAnnounce_Round {
public:
    virtual ~CBtlAnnounce_Round() { animes.Finalize(); }
    void Init();
    int Start();
    int Update();
    int Render();
    int Stop();
    int IsFinished() const { return finished; }
    void ReleaseAnimes() { animes.Finalize(); }
    bool IsOpening() const;
    bool IsReady();
    void FastForward();
    int SkipOpening();
    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);

    int32_t roundKind = 0;  // 0-4 numbered, 5-8 shared, -1/-2 special, -3 none (training)
    int32_t roundVariant = 0;
    int32_t reserved[2] = {0, 0};
    int32_t active = 0;
    int32_t finished = 0;
    CBtlAnnounce* owner = nullptr;
    CPaniData_AnimeManager animes;
    int32_t progress = 0;
    int32_t release = 0;
    int32_t counter = 0;
    int32_t tutorialFlag = 0;
    int32_t finishFrame = 0;
    int32_t stopFrame = 0;
};

class CBtlAnnounce {
public:
    virtual ~CBtlAnnounce();
    // The round and lesson data, once at game-data set-up.
    void LoadRoundData();
    // Side 0 or 1: the character's name plate "rc_cname_<name>.pat"; 0 for another side.
    int LoadChara(int32_t side, const char* name);
    void Release();
    void ReleaseAll();
    void StopAndRelease();
    size_t SaveState(bytes::ByteWriter& out) const;
    size_t LoadState(bytes::ByteReader& in);

    CPaniData roundData;
    CPaniData lessonData;
    CPaniData nameData[2];
    CBtlAnnounce_Fight fight;
    CBtlAnnounce_Round round;
};

CBtlAnnounce& GetBtlAnnounce();
CBtlAnnounce_Ko& GetBtlAnnounceKo();
CBtlAnnounce_Winner& GetBtlAnnounceWinner();

// The round set-up's part: Init of all four, the tutorial flags, the intro word to 2.
void InitAnnouncersForRound(int32_t tutorialFlag, int32_t& roundIntroState);
// One battle frame of the announcers: the updates and the FIGHT trigger (which moves the round
// intro word 2 -> 1 -> 0), and the renders when drawing.
void RunAnnouncerStep(bool updating, bool drawing, int32_t& roundIntroState);
// The battle release's part: stops, the owner's release, the KO and winner animations.
void ReleaseBattleAnnouncers();
