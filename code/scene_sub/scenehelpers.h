// Small helpers that almost every screen uses: numbers with thousands separators, an integer
// blend, animation adders for PAni animation managers, a two-value tween and the customise menus'
// shared animation list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPaniData;
class CPaniData_Anime;
class CPaniData_AnimeManager;

// The value in decimal with a comma between groups of three digits ("1,005", "1,000,000",
// "4,294,967,295"); cut to `size` with its terminator (27 bytes hold every value).
void FormatThousands(uint64_t value, char* out, std::size_t size);
// A frame count (60 a second) as minutes, seconds and hundredths; 360,000 frames or more show
// 99:59:99. Null outputs are skipped.
void SplitFramesToTime(int32_t frames, int32_t* minutes, int32_t* seconds, int32_t* hundredths);
// a + trunc((b - a) x t).
int32_t LerpInt(int32_t a, int32_t b, float t);

// Adds a named animation of the data to the manager and, with reserve > 0, room for that many tags.
CPaniData_Anime* AddNamedAnime(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, int32_t reserve);
// Adds `count` frames named by the printf pattern with the numbers first, first + 1, ..., each
// `frames` frames of 1/60 s long.
void AddNumberedFrames(const char* pattern, CPaniData_Anime& anime, int32_t first, int32_t count, int32_t frames);
// A cursor's looping animation: "START" (four frames numbered from 0), "WAIT" (four from 100,
// looping) and "END" (four from 200, then it stops), each frame the given number of 1/60 s.
void AddCursorLoopFrames(const char* pattern, CPaniData_Anime& anime, int32_t startFrames, int32_t waitFrames, int32_t endFrames);

// The customise menus' shared animation list (slots may be empty).
std::vector<CPaniData_Anime*>& MenuAnimeList();
void RestartMenuAnime(int32_t index);
void SetMenuAnimeVisible(int32_t index, int32_t flag);

// Moves two values from where they are to a target over a number of frames.
struct CPosTween {
    uint8_t active = 0;
    int32_t startA = 0, startB = 0;
    int32_t endA = 0, endB = 0;
    int32_t currentA = 0, currentB = 0;
    int32_t* outA = nullptr;
    int32_t* outB = nullptr;
    int32_t framesDone = 0;
    int32_t framesTotal = 0;

    void Start(int32_t a, int32_t b, int32_t frames);
    // One frame: the values move by the truncated share of the way; the last frame lands on the
    // target. Writes through the out pointers and returns the current b (0 when not active).
    int32_t Step();
    void SetTargets(int32_t* a, int32_t* b);
    void SetNow(int32_t a, int32_t b);
};

// An element of the customise and option menus' arrays: bytes 1-4 start at 0xFF, the rest at 0.
struct MenuByteRecord {
    uint8_t bytes[13] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
};
