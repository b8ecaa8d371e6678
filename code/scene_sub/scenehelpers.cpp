/*
 * Formats numbers and times, builds animations from numbered frames, and moves value pairs over
 * time. The menu functions share one static list of animations, addressed by index. CPosTween
 * keeps its own state: Start sets a course from the current values, and one Step per frame follows
 * it through LerpInt.
 */
#include "code/scene_sub/scenehelpers.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "code/panimanager/pani_frame.h"

void FormatThousands(uint64_t value, char* out, std::size_t size)
{
    if (!out || size == 0) return;
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    char text[32];
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left are a multiple of three: in 1005, at i
        // = 1, three are left. The test for i = 0 keeps 123456 from starting with a comma.
        if (i != 0 && (n - i) % 3 == 0) text[k++] = ',';
        text[k++] = digits[i];
    }
    text[k] = '\0';
    std::snprintf(out, size, "%s", text);
}

// Negative counts become 0. 3725 frames give 1 minute, 2 seconds and 5 * 100 / 60 = 8 hundredths.
void SplitFramesToTime(int32_t frames, int32_t* minutes, int32_t* seconds, int32_t* hundredths)
{
    constexpr int32_t kMaxTimeFrames = 360000;
    int32_t m = 99, s = 59, h = 99;
    if (frames < kMaxTimeFrames) {
        const int32_t f = frames < 0 ? 0 : frames;
        m = f / 3600;
        s = (f % 3600) / 60;
        h = (f % 60) * 100 / 60;
    }
    if (minutes != nullptr) *minutes = m;
    if (seconds != nullptr) *seconds = s;
    if (hundredths != nullptr) *hundredths = h;
}

int32_t LerpInt(int32_t a, int32_t b, float t)
{
    // The difference is taken in 64 bits so that it can't overflow. Truncation is towards zero:
    // from 10 to 0 at 0.25 gives 10 - 2 = 8.
    return static_cast<int32_t>(a + static_cast<int64_t>(static_cast<float>(static_cast<int64_t>(b) - a) * t));
}

CPaniData_Anime* AddNamedAnime(CPaniData_AnimeManager& manager, CPaniData* data, const char* name, int32_t reserve)
{
    CPaniData_Anime* anime = manager.Add(data, name);
    if (anime && reserve > 0 && anime->tags.capacity() < std::size_t(reserve)) {
        if (reserve > 0x3FFFFFFF) throw std::length_error("animation tag reserve");
        anime->ReserveTags(std::size_t(reserve));
    }
    return anime;
}

void AddNumberedFrames(const char* pattern, CPaniData_Anime& anime, int32_t first, int32_t count, int32_t frames)
{
    // The pattern must take exactly one int.
    if (!pattern) return;
    for (int32_t i = 0; i < count; ++i) {
        char name[256];
        std::snprintf(name, sizeof name, pattern, first + i);
        anime.AddFrame(name, static_cast<float>(frames) * 0.016666668f);
    }
}

void AddCursorLoopFrames(const char* pattern, CPaniData_Anime& anime, int32_t startFrames, int32_t waitFrames, int32_t endFrames)
{
    anime.AddTag("START");
    AddNumberedFrames(pattern, anime, 0, 4, startFrames);
    anime.AddTag("WAIT");
    AddNumberedFrames(pattern, anime, 100, 4, waitFrames);
    // The jump stands before "END", so plain playback stays in "WAIT".
    anime.AddTagJump("WAIT");
    anime.AddTag("END");
    AddNumberedFrames(pattern, anime, 200, 4, endFrames);
    anime.AddEnd(true);
}

std::vector<CPaniData_Anime*>& MenuAnimeList()
{
    // Holds bare pointers and doesn't delete the animations.
    static std::vector<CPaniData_Anime*> list;
    return list;
}

namespace {
CPaniData_Anime* MenuAnime(int32_t index)
{
    auto& list = MenuAnimeList();
    return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)] : nullptr;
}
}  // namespace

void RestartMenuAnime(int32_t index)
{
    if (CPaniData_Anime* anime = MenuAnime(index)) anime->Reset();
}

void SetMenuAnimeVisible(int32_t index, int32_t flag)
{
    if (CPaniData_Anime* anime = MenuAnime(index)) anime->SetView(flag & 0xFF);
}

// Restarting midway continues from the current values without a jump. With frames of 1 or less the
// first Step lands on the target.
void CPosTween::Start(int32_t a, int32_t b, int32_t frames)
{
    startA = currentA;
    startB = currentB;
    endA = a;
    endB = b;
    framesDone = 0;
    framesTotal = frames;
    active = 1;
}

int32_t CPosTween::Step()
{
    if (!active) return 0;
    ++framesDone;
    if (framesDone < framesTotal) {
        // Computed from the start values, so truncation doesn't build up: 0 to 10 in 4 frames
        // gives 2, 5, 7, 10.
        const float t = static_cast<float>(framesDone) / static_cast<float>(framesTotal);
        currentA = LerpInt(startA, endA, t);
        currentB = LerpInt(startB, endB, t);
    } else {
        currentA = endA;
        currentB = endB;
        active = 0;
    }
    if (outA) *outA = currentA;
    if (outB) *outB = currentB;
    return currentB;
}

void CPosTween::SetTargets(int32_t* a, int32_t* b)
{
    outA = a;
    outB = b;
}

// Also stops a running tween.
void CPosTween::SetNow(int32_t a, int32_t b)
{
    currentA = a;
    currentB = b;
    active = 0;
    if (outA) *outA = currentA;
    if (outB) *outB = currentB;
}
