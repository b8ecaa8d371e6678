// The win and lose marks over a fighter seat of the room screen after a room battle. The two
// animation sets (win and lose, two slots each) are shared by every room view: the online menu
// resources build them while they load the menu's main animation file and release them with it.
#pragma once

#include <cstdint>

class CPaniData;

// Build the win or lose set (both slots) on the given animation data; each first releases its set.
void LoadNetworkWinEffect(CPaniData* data);
void LoadNetworkLoseEffect(CPaniData* data);
void ReleaseNetworkWinEffect();
void ReleaseNetworkLoseEffect();
[[nodiscard]] bool IsNetworkWinEffectLoaded();
[[nodiscard]] bool IsNetworkLoseEffectLoaded();
// The "Main" of every slot of both loaded sets is rewound to its first frame (the room's seats
// changed fighters).
void RestartNetworkResultEffects();

// Which mark a seat shows.
enum class NetworkResultKind : int32_t { kNone = 0, kWin = 1, kLose = 2 };

class CPaniData_Anime;
// The "Main" of a kind's slot; none while the set is not loaded.
[[nodiscard]] const CPaniData_Anime* NetworkResultEffectMain(NetworkResultKind kind, int32_t slot);

// One mark's play; once finished its frame 4 is held.
enum class NetworkResultPartState : int32_t { kIdle = 0, kPlaying = 1, kFinished = 2 };

struct CNetworkResultEffectPart {
    static constexpr int32_t kY = 478, kLayer = 62, kFrames = 80;

    NetworkResultPartState state = NetworkResultPartState::kIdle;
    int32_t slot = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;
    int32_t framesLeft = 0;

    // Nothing when the set is not loaded.
    void StartWin(int32_t atSlot, int32_t atX);
    void StartLose(int32_t atSlot, int32_t atX);
    // "Main" rewound and placed again; playing.
    void Restart(bool win);
    void UpdateWin() { Step(true); }
    void UpdateLose() { Step(false); }

private:
    void Start(bool win, int32_t atSlot, int32_t atX);
    void Step(bool win);
};

class CNetworkResultEffect {
public:
    NetworkResultKind kind = NetworkResultKind::kNone;
    CNetworkResultEffectPart win;
    CNetworkResultEffectPart lose;

    void Clear() { *this = CNetworkResultEffect(); }
    // No kind, or a set not loaded, leaves the record cleared but for the kind.
    void Start(NetworkResultKind newKind, int32_t slot, int32_t x);
    // The win part goes on stepping once finished (it holds its last frame); the lose part stops.
    void Update();
    void Draw();
    // The kind's "Main" in that slot is hidden.
    static void Hide(NetworkResultKind hideKind, int32_t slot);
    // The started part has finished; a record of no kind counts as done.
    [[nodiscard]] bool IsDone() const;
};
