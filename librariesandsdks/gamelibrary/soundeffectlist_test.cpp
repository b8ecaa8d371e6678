/*
 * Drives the sound-effect manager through its public calls and checks what becomes queued, playing
 * or audible. Most tests build lists with silent or constant-level samples, make requests, run
 * UpdateSoundEffects as the frame step, then look at IsPlaying, the manager's state or rendered
 * samples. That order matters, because a request made with Play starts only in the frame step,
 * while PlaySystemSe and an element's own Play act at once. The later tests cover rollback, lists
 * retired while they still sound, a loader thread racing the frame, and output through a real
 * audio driver. All of them share the one global manager state, so settings changed in it or
 * beside it have to be put back.
 */
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "librariesandsdks/gamelibrary/testing/soundtest.h"

namespace {

// The factor a sample is multiplied by at a manager volume of 0 to 10000. Expected output is then
// the sample level times this gain, so the tests don't assume that volume 5000 means half the
// amplitude.
float Gain(int32_t volume)
{
    return host::AttenuationToGain(LinearToDirectSoundVolume(volume));
}

// SoundAllowedQuery is a plain function pointer and can't capture anything, so the answer it gives
// has to live outside the test body.
bool g_allowed = true;
bool QueryAllowed()
{
    return g_allowed;
}

}  // namespace

TEST_F(SoundManagerTest, PlayQueuesOnlyExistingElements)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CSoundEffect_Manager::AddList("normal_se"), nullptr);  // one list per name
    AddElement(*list, 1);
    // Numbers 1 and 3 leave 2 as an empty number inside the list and make 4 the first number past
    // its end; the cases below try both.
    AddElement(*list, 3);
    AddElement(*CSoundEffect_Manager::AddList("other"), 0);

    const struct {
        const char* name;
        const char* list;
        int32_t element;
        int played;
    } cases[] = {
        {"element of the list", "normal_se", 3, 1}, {"second list", "other", 0, 1},
        {"empty number", "normal_se", 2, 0},        {"past the list", "normal_se", 4, 0},
        {"negative number", "normal_se", -1, 0},    {"unknown list", "voices", 0, 0},
        {"no list name", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SoundEffectManagerState& manager = GetSoundEffectManagerState();
        // Each case starts from an empty queue, so the size is exactly 1 after an accepted request
        // and 0 after a refused one.
        manager.playQueue.clear();
        EXPECT_EQ(CSoundEffect_Manager::Play(c.list, c.element), c.played) << c.name;
        ASSERT_EQ(manager.playQueue.size(), c.played ? 1u : 0u) << c.name;
        if (c.played) {
            EXPECT_EQ(manager.playQueue[0].listIndex, CSoundEffect_Manager::FindList(c.list)) << c.name;
            EXPECT_EQ(manager.playQueue[0].element, c.element) << c.name;
        }
    }
}

// Checks which of two queued requests of one category survives. With priorities 5 then 3, the
// second Play returns 0 and the first entry stays; with 3 then 5 it returns 1 and the first
// entry's element becomes -1. The loser is marked rather than erased, so the other entries keep
// their positions.
TEST_F(SoundManagerTest, QueueRulesOfOneCategory)
{
    // A request Q is queued, then N of the same category asks to join.
    const struct {
        int16_t qPrio, qCheck, nPrio, nCheck;
        int admitted;
        bool qSuperseded;
    } cases[] = {
        {5, 0, -30000, 0, 1, true},   // no priority always replaces
        {-30000, 0, -5, 0, 0, false}, // a negative request does not replace one without priority
        {5, 0, 3, 0, 0, false},       // the higher queued prio stays
        {3, 0, 5, 0, 1, true},        // the higher new prio replaces
        {3, 0, 3, 0, 1, true},        // equal: the later replaces
        {-5, 0, -5, 0, 0, false},     // equal negative: the earlier stays
        {3, 1, 3, 0, 0, false},       // equal, queued check 1 keeps its place
        {3, 0, 3, 2, 0, false},       // equal, new check 2 does not replace
    };
    for (const auto& c : cases) {
        // Deletes the elements of the previous case, along with their priorities and playing
        // state. The pointers taken in that case are dead from here on.
        CSoundEffect_Manager::RemoveAllLists();
        CSEff_ElementList* list = CSoundEffect_Manager::AddList("battle");
        CSoundEffect_Element* q = AddElement(*list, 0);
        CSoundEffect_Element* n = AddElement(*list, 1);
        CSoundEffect_Element* other = AddElement(*list, 2);
        q->category = n->category = 4;
        other->category = 5;
        q->prio = c.qPrio;
        q->check = c.qCheck;
        n->prio = c.nPrio;
        n->check = c.nCheck;
        // Queued first so that it takes slot 0 and q takes slot 1, the positions the checks below
        // read.
        ASSERT_EQ(CSoundEffect_Manager::Play("battle", 2), 1);
        ASSERT_EQ(CSoundEffect_Manager::Play("battle", 0), 1);
        EXPECT_EQ(CSoundEffect_Manager::Play("battle", 1), c.admitted) << c.qPrio << "/" << c.nPrio;
        const auto& queue = GetSoundEffectManagerState().playQueue;
        EXPECT_EQ(queue[0].element, 2) << "another category is never touched";
        EXPECT_EQ(queue[1].element, c.qSuperseded ? -1 : 0) << c.qPrio << "/" << c.nPrio;
        // Starting the queue shows that the marks are obeyed: an entry with element -1 starts
        // nothing, and a refused request left nothing behind to start.
        UpdateSoundEffects();
        EXPECT_EQ(q->IsPlaying(), !c.qSuperseded);
        EXPECT_EQ(n->IsPlaying(), c.admitted == 1);
    }
}

// The same contest against a sound that already plays. StopForCategory returns 1 when the newcomer
// may start, with the old sound stopped, and 0 when the old one keeps playing. A higher priority
// wins even over check 1, as with -2 against 4. At equal priority 5, a playing check of 1 holds
// its place against check 0 but gives way to check -1.
TEST_F(SoundManagerTest, CategoryRulesAgainstAPlayingSound)
{
    const struct {
        int16_t playingPrio, playingCheck;
        int32_t prio, check;
        int result;
        bool stopped;
    } cases[] = {
        {5, 1, -30000, 0, 1, true}, {-30000, 0, -5, 0, 0, false}, {-3, 0, -5, 0, 0, false},
        {-8, 0, -5, 0, 1, true},    {0, 0, 0, 0, 1, true},        {-2, 1, 4, 0, 1, true},
        {5, 0, 3, 0, 0, false},     {3, 0, 5, 0, 1, true},        {5, 1, 5, -1, 1, true},
        {5, 1, 5, 0, 0, false},     {5, 0, 5, 2, 0, false},       {5, 0, 5, 0, 1, true},
    };
    for (const auto& c : cases) {
        CSoundEffect_Manager::RemoveAllLists();
        CSEff_ElementList* list = CSoundEffect_Manager::AddList("battle");
        CSoundEffect_Element* playing = AddElement(*list, 0);
        playing->category = 1;
        playing->prio = c.playingPrio;
        playing->check = c.playingCheck;
        playing->Play();
        // The last argument is the fade length. With 0 the loser stops inside the call, so
        // IsPlaying can be tested without a frame step.
        EXPECT_EQ(CSoundEffect_Manager::StopForCategory(list->index, 1, c.prio, c.check, 0), c.result)
            << c.playingPrio << " vs " << c.prio;
        EXPECT_EQ(playing->IsPlaying(), !c.stopped) << c.playingPrio << " vs " << c.prio;
    }
    EXPECT_EQ(CSoundEffect_Manager::StopForCategory(0, 2, 5, 0, 0), 1) << "nothing of the category plays";
    EXPECT_EQ(CSoundEffect_Manager::FindPlayingInCategory(0, -1), nullptr);
}

TEST_F(SoundManagerTest, RequestsAreHeardAtTheirVolumeAfterTheFrameStep)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    AddElement(*list, 150, 0.5f);
    // The element's own volume scales the category volume: 8000 * 5000 / 10000 gives the 4000 used
    // in the expected sum.
    AddElement(*list, 156, 0.25f)->volume = 5000;
    GetSoundEffectManagerState().volumes[0] = 8000;
    SetSeCategoryVolumes(std::vector<SeVolumePair>{{0, 8000}});

    ASSERT_EQ(CSoundEffect_Manager::Play("normal_se", 150), 1);
    ASSERT_EQ(CSoundEffect_Manager::Play("normal_se", 156), 1);
    EXPECT_EQ(RenderLeft(4)[0], 0.0f) << "nothing is heard before the frame step";
    UpdateSoundEffects();
    const std::vector<float> out = RenderLeft(4);
    // Both sounds overlap, so the mixer's output is the sum of the two levels, each with its own
    // gain.
    const float expected = 0.5f * Gain(8000) + 0.25f * Gain(4000);
    EXPECT_NEAR(out[0], expected, 1e-4);
    EXPECT_NEAR(out[3], expected, 1e-4);
}

TEST_F(SoundManagerTest, FadeOutOverThirtyFramesAndFadeHold)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("battle");
    // 44100 samples last one second at this rate, so the sound can't run out by itself and be
    // mistaken for the end of the fade.
    CSoundEffect_Element* element = AddElement(*list, 0, 0.5f, 44100);
    element->SetVolume(10000);
    element->Play();
    EXPECT_EQ(CSoundEffect_Manager::FadeOutList(list->index, 0, 30), 1);
    // With fades held, a frame step still runs but leaves fadeLeft alone, so the fade later
    // resumes with its full 30 steps.
    CSoundEffect_Manager::HoldFades();
    UpdateSoundEffects();
    EXPECT_EQ(element->fadeLeft, 30) << "a held fade does not advance";
    CSoundEffect_Manager::ResumeFades();
    // Each step lowers the volume in a straight line with integer division: step 1 gives 10000 *
    // 29 / 30 = 9666, step 29 gives 333. The sound must still play at 333, since only the
    // thirtieth step stops it.
    for (int step = 1; step < 30; ++step) {
        UpdateSoundEffects();
        ASSERT_TRUE(element->IsPlaying()) << step;
        EXPECT_EQ(element->GetBuffer()->GetVolume(), 10000 * (30 - step) / 30) << step;
    }
    UpdateSoundEffects();
    EXPECT_FALSE(element->IsPlaying());
    EXPECT_EQ(element->fadeTotal, 0);
    EXPECT_EQ(element->GetBuffer()->GetBuffer()->GetCurrentPosition(), 0u) << "stopped and rewound";
    // A list index or element number that doesn't exist gives 0 instead of failing.
    EXPECT_EQ(CSoundEffect_Manager::FadeOutList(7, -1, 30), 0);
    EXPECT_EQ(CSoundEffect_Manager::FadeOutList(list->index, 9, 30), 0);
}

// Follows one volume through its scalings. The requested 8000 becomes 4000 by the element volume
// of 5000, then 1600 by the type's fade level of 40 percent.
TEST_F(SoundManagerTest, ElementVolumeFollowsListVolumeAndTypeFade)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("battle");
    CSoundEffect_Element* element = AddElement(*list, 0);
    element->volume = 5000;
    SetSeFade(0, 0, 40);
    SeFadesStep();
    element->SetVolume(8000);
    EXPECT_EQ(element->GetBuffer()->GetVolume(), 4000 * 40 / 100);
    // The element remembers the volume it was asked for, not the scaled 1600 that went to the
    // buffer.
    EXPECT_EQ(element->currentVolume, 8000);
    // nofade takes out only the type's fade level; the element's own volume still halves 8000 to
    // 4000.
    element->nofade = 1;
    element->SetVolume(8000);
    EXPECT_EQ(element->GetBuffer()->GetVolume(), 4000);
    CSoundEffect_Element empty;
    empty.SetVolume(3000);
    EXPECT_EQ(empty.currentVolume, 10000) << "without a buffer nothing changes";
}

TEST_F(SoundManagerTest, WholeListStopsSpareNomuteAndMuteStartsOnlyNomute)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    CSoundEffect_Element* plain = AddElement(*list, 0);
    CSoundEffect_Element* kept = AddElement(*list, 1);
    kept->nomute = 1;
    plain->Play();
    kept->Play();
    // Number -1 addresses whole lists, and such a stop passes over nomute elements. Naming one
    // element by its number, as further down, stops it regardless.
    CSoundEffect_Manager::StopElements("", -1, 0);
    EXPECT_FALSE(plain->IsPlaying());
    EXPECT_TRUE(kept->IsPlaying());
    CSoundEffect_Manager::StopElements("normal_se", 1, 0);
    EXPECT_FALSE(kept->IsPlaying()) << "a single element by number stops even when nomute";

    g_allowed = false;
    SetSoundAllowedQuery(&QueryAllowed);
    // Setting the volumes is also what refreshes the mute flag from the query. While muted,
    // GetCategoryVolume reports 0 although 10000 was just set.
    SetSeCategoryVolumes(std::vector<SeVolumePair>{{0, 10000}});
    EXPECT_EQ(GetSoundEffectManagerState().mute, 1);
    EXPECT_EQ(CSoundEffect_Manager::GetCategoryVolume(0), 0);
    CSoundEffect_Manager::Play("normal_se", 0);
    CSoundEffect_Manager::Play("normal_se", 1);
    // Both requests are made under mute, but the step starts only the nomute element.
    UpdateSoundEffects();
    EXPECT_FALSE(plain->IsPlaying());
    EXPECT_TRUE(kept->IsPlaying());
    g_allowed = true;
    // Changing g_allowed alone doesn't reach the manager; this call asks the query again and
    // clears the mute.
    SetSeCategoryVolumes(std::vector<SeVolumePair>{{0, 10000}});
    EXPECT_EQ(GetSoundEffectManagerState().mute, 0);
    // The query is global and would otherwise stay installed for the tests that follow.
    SetSoundAllowedQuery(nullptr);
}

TEST_F(SoundManagerTest, OverlappingPlaysUseTheRingOfDuplicates)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("battle");
    CSoundEffect_Element* element = AddElement(*list, 0, 0.01f, 44100);
    // Type 1 plays a fresh duplicate from the device's ring each time, so copies overlap instead
    // of restarting one buffer.
    element->type = 1;
    element->SetVolume(10000);
    // One play more than the ring has slots. The 33rd wraps round into slot 0, cuts the copy there
    // and leaves the ring index at 1.
    for (int i = 0; i < 33; ++i) element->Play();
    EXPECT_FALSE(element->IsPlaying()) << "the element's own buffer is not touched";
    EXPECT_EQ(device_.GetRingIndex(), 1);
    int playing = 0;
    for (int slot = 0; slot < CDSoundDevice::kDuplicateCount; ++slot) {
        playing += device_.GetDuplicate(slot) != nullptr && device_.GetDuplicate(slot)->IsPlaying();
    }
    EXPECT_EQ(playing, 32) << "the 33rd play cut the oldest";
    // The low level keeps 32 summed copies at 0.32, well under full scale. A 16-bit sample may be
    // off by up to 1/32768, which over 32 copies stays below the 0.001 allowed.
    EXPECT_NEAR(RenderLeft(1)[0], 32 * 0.01f, 1e-3);  // 16-bit samples of 0.01
    CSoundEffect_Manager::StopAll();
    EXPECT_EQ(device_.GetRingIndex(), 0);
    EXPECT_EQ(device_.GetDuplicate(0), nullptr);
}

TEST_F(SoundManagerTest, RollbackQueuesDuringResimulationAndStartsLate)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    CSoundEffect_Element* hit = AddElement(*list, 0, 0.5f, 44100);
    CSoundEffect_Element* system = AddElement(*list, 1);
    SoundEffectManagerState& m = GetSoundEffectManagerState();
    m.soundFrame = 100;
    // Going back 5 frames from sound frame 100 sets the re-simulated frame to 95, and the advance
    // below makes it 96.
    CSoundEffect_Manager::BeginResimulation(5);
    EXPECT_EQ(m.soundMode, 1);
    EXPECT_EQ(m.resimFrame, 95);
    CSoundEffect_Manager::AdvanceResimFrame();
    EXPECT_EQ(CSoundEffect_Manager::Play("normal_se", 0), 1);
    EXPECT_EQ(CSoundEffect_Manager::PlaySystemSe(1), 1);
    EXPECT_EQ(m.playQueue.size(), 2u) << "a system sound is queued like any other";
    // In mode 1 the step starts nothing and keeps the requests for the flush. The element keeps
    // two times: 96, the re-simulated frame it belongs to, and 100, the sound frame at which it
    // was really asked for.
    UpdateSoundEffects();
    EXPECT_FALSE(hit->IsPlaying()) << "nothing starts during a re-simulation";
    EXPECT_EQ(hit->requestFrame, 96);
    EXPECT_EQ(hit->realRequestFrame, 100);

    // Flushes the queue and returns to normal mode. The hit belongs to frame 96 but starts at 100,
    // so it begins 4 frames into its data, as if it had started on time.
    CSoundEffect_Manager::EndResimulation();
    EXPECT_EQ(m.soundMode, 0);
    ASSERT_TRUE(hit->IsPlaying());
    EXPECT_EQ(hit->lateStart, 1);
    // Four frames late: 4 x 88,200 bytes per second / 60.
    EXPECT_EQ(hit->GetBuffer()->GetBuffer()->GetCurrentPosition(), 5880u);
    EXPECT_TRUE(system->IsPlaying()) << "the system sound starts with the flush too";

    // A later rollback stops what was requested from the current frame on.
    CSoundEffect_Manager::StopRequestsFromFrame();
    EXPECT_FALSE(hit->IsPlaying());

    // Started so late that the one-shot is over: nothing is heard.
    m.soundFrame = 200;
    // Goes back to frame 80, so the request is 120 frames late. That is 120 * 1470 = 176,400 bytes
    // into a sound of only 88,200.
    CSoundEffect_Manager::BeginResimulation(120);
    CSoundEffect_Manager::Play("normal_se", 0);
    CSoundEffect_Manager::EndResimulation();
    EXPECT_FALSE(hit->IsPlaying());
}

TEST_F(SoundManagerTest, PlaySystemSeStartsAtOnceOutsideResimulation)
{
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    CSoundEffect_Element* first = AddElement(*list, 150);
    CSoundEffect_Element* second = AddElement(*list, 156);
    // Same category and equal priority, so the second sound is allowed to replace the first one
    // while it plays.
    first->category = second->category = 0;
    first->prio = second->prio = 0;
    EXPECT_EQ(CSoundEffect_Manager::PlaySystemSe(150), 1);
    EXPECT_TRUE(first->IsPlaying());
    // Outside a re-simulation PlaySystemSe bypasses the queue, so the sound plays without a frame
    // step.
    EXPECT_TRUE(GetSoundEffectManagerState().playQueue.empty());
    EXPECT_EQ(CSoundEffect_Manager::PlaySystemSe(156), 1);
    EXPECT_FALSE(first->IsPlaying()) << "the category's sound gave way";
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(CSoundEffect_Manager::PlaySystemSe(151), 0);
    // Mode 3 is none of the three defined modes. Element 150 exists, so the 0 comes from the mode
    // and not from a missing sound.
    GetSoundEffectManagerState().soundMode = 3;
    EXPECT_EQ(CSoundEffect_Manager::PlaySystemSe(150), 0);
}

TEST_F(SoundManagerTest, RemovingAListRenumbersTheOthersAndTheirRequests)
{
    AddElement(*CSoundEffect_Manager::AddList("a"), 0);
    AddElement(*CSoundEffect_Manager::AddList("b"), 0);
    // The pointer stays good when the lists move up, because elements are held by pointer and
    // aren't moved themselves.
    CSoundEffect_Element* c = AddElement(*CSoundEffect_Manager::AddList("c"), 0);
    CSoundEffect_Manager::Play("a", 0);
    CSoundEffect_Manager::Play("c", 0);
    // Removing "a" shifts "c" from index 2 to 1. The request for "a" must go and the one for "c"
    // must get the new index, or the step would look up the wrong list.
    EXPECT_EQ(CSoundEffect_Manager::RemoveList("a"), 1);
    EXPECT_EQ(CSoundEffect_Manager::FindList("c"), 1);
    EXPECT_EQ(CSoundEffect_Manager::GetList("c")->index, 1);
    ASSERT_EQ(GetSoundEffectManagerState().playQueue.size(), 1u);
    UpdateSoundEffects();
    EXPECT_TRUE(c->IsPlaying());
    // Returns the number of lists still in place, here "b" and "c".
    EXPECT_EQ(CSoundEffect_Manager::RemoveAllLists(), 2);
    EXPECT_EQ(CSoundEffect_Manager::RemoveList("b"), 0);
}

TEST_F(SoundManagerTest, AReplacedListPlaysOnUntilItsSoundEndsAndOnlyTheFrameStepDeletesIt)
{
    SoundEffectManagerState& m = GetSoundEffectManagerState();
    CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
    // 441 samples are 10 ms, short enough to render to the end within the test.
    CSoundEffect_Element* voice = AddElement(*list, 251, 0.5f, 441);
    CSoundEffect_Element* loop = AddElement(*list, 252, 0.125f, 441);
    loop->GetBuffer()->SetLoop(1);
    voice->Play();
    loop->Play();

    // A loader thread puts the list's new form in place while the frame holds both elements.
    auto replacement = std::make_unique<CSEff_ElementList>();
    // ReplaceList finds the list to replace by this name.
    replacement->name = "normal_se";
    AddElement(*replacement, 251, 0.25f, 441);
    CSoundEffect_Manager::ReplaceList(std::move(replacement));
    // Lookups by name already reach the new list, while the pointers taken earlier still refer to
    // the live, retired elements.
    EXPECT_NE(CSoundEffect_Manager::GetElement("normal_se", 251), voice);
    EXPECT_TRUE(voice->IsPlaying()) << "the line that plays runs to its end";
    EXPECT_FALSE(loop->IsPlaying()) << "a loop would never end: it stops";
    // Exactly 0.5 shows that the loop's 0.125 is gone from the mix as well.
    EXPECT_NEAR(RenderLeft(1)[0], 0.5f, 1e-3);
    UpdateSoundEffects();
    ASSERT_EQ(m.retired.size(), 1u) << "still heard: kept";
    // Retired lists still receive volume changes, so an old line doesn't stay loud after its
    // category is turned down.
    CSoundEffect_Manager::SetCategoryVolume(5000, 0);
    EXPECT_NEAR(RenderLeft(1)[0], 0.5f * Gain(5000), 1e-3) << "a volume change reaches it";
    // Renders the rest of the voice, since the sound only ends once the mixer has consumed its
    // samples.
    RenderLeft(441);
    EXPECT_FALSE(voice->IsPlaying());
    UpdateSoundEffects();
    EXPECT_TRUE(m.retired.empty()) << "ended: the frame step deletes it";

    // Removing a list stops its sounds at once; the element stays readable until the step.
    CSoundEffect_Element* next = CSoundEffect_Manager::GetElement("normal_se", 251);
    ASSERT_NE(next, nullptr);
    next->Play();
    EXPECT_EQ(CSoundEffect_Manager::RemoveList("normal_se"), 1);
    // Reading the removed element is allowed only until the next UpdateSoundEffects, which deletes
    // it because nothing of it plays any more.
    EXPECT_FALSE(next->IsPlaying());
    EXPECT_EQ(m.retired.size(), 1u);
    UpdateSoundEffects();
    EXPECT_TRUE(m.retired.empty());

    // An element of its own handed over plays on, and StopAll silences it like the lists.
    auto own = std::make_unique<CSoundEffect_Element>();
    ASSERT_EQ(own->LoadFromMemory(LevelWav(0.5f, 441)), 1);
    own->Play();
    // Ownership moves to the manager on the next line, so a raw pointer is taken first. It is
    // valid until the frame step that finds the sound ended.
    CSoundEffect_Element* held = own.get();
    CSoundEffect_Manager::RetireElement(std::move(own));
    EXPECT_TRUE(held->IsPlaying());
    CSoundEffect_Manager::StopAll();
    EXPECT_FALSE(held->IsPlaying());
    UpdateSoundEffects();
    EXPECT_TRUE(m.retired.empty());
}

TEST_F(SoundManagerTest, ALoaderReplacingTheListWhileTheFramePlaysItLeavesEveryHeldElementLive)
{
    // The frame plays, fades and holds elements of the list while a loader thread builds the
    // list again and again; each element the frame took stays usable until its own sound step.
    // (The ThreadSanitizer and AddressSanitizer builds see what a plain build cannot.)
    const std::vector<uint8_t> wav = LevelWav(0.25f, 441);
    // Builds a complete list without putting it in the manager, so the loader's decoding doesn't
    // touch the shared lists; only ReplaceList does.
    const auto build = [&wav] {
        auto list = std::make_unique<CSEff_ElementList>();
        list->name = "normal_se";
        for (int32_t n = 0; n < 4; ++n) {
            auto element = std::make_unique<CSoundEffect_Element>();
            element->category = n == 0 ? 0 : -1;
            element->LoadFromMemory(wav);
            list->Set(n, std::move(element));
        }
        return list;
    };
    // A first list is in place before the thread starts. Since each replacement swaps one complete
    // list for another, the lookups below must never come back empty.
    CSoundEffect_Manager::ReplaceList(build());
    constexpr int kReplacements = 200;
    // Counts finished replacements and is read by the frame loop on the other thread, hence
    // atomic.
    std::atomic<int> replaced{0};
    std::thread loader([&] {
        for (int i = 0; i < kReplacements; ++i) {
            CSoundEffect_Manager::ReplaceList(build());
            replaced.store(i + 1);
        }
    });
    int frames = 0;
    // The frame runs until the loader has finished, and at least a few frames after its start.
    while (replaced.load() < kReplacements || frames < 10) {
        {
            // Keeps the loader out between the lookup and the write to the element. The mutex is
            // recursive, so GetElement can take it again inside.
            const auto lock = CSoundEffect_Manager::Lock();
            CSoundEffect_Element* held = CSoundEffect_Manager::GetElement("normal_se", frames % 4);
            EXPECT_NE(held, nullptr);
            if (held != nullptr) held->nomute = 1;
        }
        // Used without the lock on purpose: the loader can only retire this element, and deletion
        // waits for UpdateSoundEffects on this same thread. It must not be used after that call.
        CSoundEffect_Element* seen = CSoundEffect_Manager::GetElement("normal_se", 1);
        CSoundEffect_Manager::PlaySystemSe(0);
        CSoundEffect_Manager::Play("normal_se", 2);
        // A two-frame fade, so some elements are still fading out when their list is replaced.
        CSoundEffect_Manager::StopElements("normal_se", 3, 2);
        if (seen != nullptr) (void)seen->IsPlaying();  // held across the loader's replacements
        RenderLeft(64);
        UpdateSoundEffects();
        ++frames;
    }
    loader.join();
    UpdateSoundEffects();
    EXPECT_EQ(CSoundEffect_Manager::GetList("normal_se")->CountElements(), 4);
    // Plays out whatever still sounds in the retired lists, so the following step can delete the
    // last of them.
    RenderLeft(441);
    UpdateSoundEffects();
    EXPECT_TRUE(GetSoundEffectManagerState().retired.empty());
}

TEST_F(SoundManagerTest, RequestIsHeardThroughTheDiskDriver)
{
    // The real device on SDL's disk driver: the element's samples land in the driver's file.
    const std::string file = testing::TempDir() + "zv_disk_audio_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // The driver writes at the pace of real playback, so the file stays small while the test waits.
    unsetenv("SDL_DISKAUDIODELAY");
    host::UseAudioDriver("disk");
    // The 16-bit value the driver should write: level times gain, scaled to the sample range and
    // rounded.
    const int16_t expected = int16_t(std::lrint(0.5f * Gain(5000) * 32768.0f));
    // Reopens and rereads the whole file on each call, because the driver keeps appending to it
    // meanwhile. The loop bound leaves out a trailing odd byte of a half-written sample.
    const auto countExpectedSamples = [&] {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t found = 0;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            // Joins low byte first. The casts to uint8_t keep a negative char from spreading its
            // sign bits over the other byte.
            const int16_t sample = int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
            found += std::abs(sample - expected) <= 1 ? 1 : 0;
        }
        return found;
    };
    size_t found = 0;
    {
        CDSoundDevice device;
        ASSERT_EQ(device.Init(nullptr), 1);
        // Must come before the list is filled, since an element's buffer can't be built without a
        // device.
        GetSoundEffectManagerState().device = &device;
        CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
        AddElement(*list, 156, 0.5f, 44100);
        SetSeCategoryVolumes(std::vector<SeVolumePair>{{0, 5000}});
        ASSERT_EQ(CSoundEffect_Manager::Play("normal_se", 156), 1);
        UpdateSoundEffects();
        // The driver's thread writes at its own pace; a loaded machine can take a while.
        for (int wait = 0; wait < 200 && found <= 1000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            found = countExpectedSamples();
        }
        // The lists hold buffers made for the local device, so they go before it is destroyed at
        // the end of this block. The manager is then pointed back at the fixture's device.
        CSoundEffect_Manager::RemoveAllLists();
        GetSoundEffectManagerState().device = &device_;
    }
    host::UseAudioDriver("dummy");
    std::remove(file.c_str());
    EXPECT_GT(found, 1000u);
}
