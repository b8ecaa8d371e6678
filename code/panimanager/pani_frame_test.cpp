/*
 * Drives the animation runtime without a loaded pattern file. Tag lists are built by hand and
 * stepped with Update, then checked through the anime's index, timers and mode. A
 * default-constructed CPaniData stands behind some animes, and its priority serves as the probe
 * for drawing, since a Render that draws passes the anime's priority on to it. The later tests
 * save tags, animes and managers to byte blocks, compare the layout and load the blocks back,
 * whole and damaged. Two tests change program-wide state, the sound-effect manager and the shared
 * anime colour, and put it back when they finish.
 */
#include "code/panimanager/pani_frame.h"
#include "librariesandsdks/gamelibrary/sound.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <functional>

namespace {

// Answers how many updates it took to leave the current index, counting the one that changed it,
// or -1 if the limit ran out. An anime that returns to the same index within one update, such as a
// single looping frame, counts as unchanged.
int UpdatesUntilIndexChanges(CPaniData_Anime& a, int limit = 1000) {
  int32_t start = a.index;
  for (int n = 1; n <= limit; ++n) {
    a.Update();
    if (a.index != start) return n;
  }
  return -1;
}

// Half a second at 60 updates a second is 30 updates. Speed scales the time that each update adds,
// so at speed 2 the same frame is over after 15.
TEST(PaniAnime, FrameTimingAtSixtyUpdatesASecond) {
  struct {
    float speed;
    int updates;
  } cases[] = {{1.0f, 30}, {2.0f, 15}};
  for (auto& c : cases) {
    CPaniData_Anime a;
    a.AddFrame("A", 0.5f);
    a.AddFrame("B", 0.5f);
    a.speed = c.speed;
    EXPECT_EQ(UpdatesUntilIndexChanges(a), c.updates) << c.speed;
    EXPECT_EQ(a.index, 1);
  }
}

// A wait of 0.1 s is about six updates; the loop allows a seventh because the float steps need not
// reach zero exactly on the sixth. Render must leave data.priority at 0 until the wait is over,
// and only then does the 7 set here arrive.
TEST(PaniAnime, StartWaitHoldsTheAnimeAndItsDrawing) {
  CPaniData data;
  CPaniData_Anime a(&data);
  a.AddFrame("A", 1.0f);
  a.SetStartWait(0.1f);
  a.SetPrio(7);
  for (int i = 0; i < 7; ++i) {
    a.Update();
    EXPECT_EQ(a.frameTime, 0.0f) << i;  // the tick in which the wait runs out does not count
    if (a.startWait == 0) break;
    a.Render();
    EXPECT_EQ(data.priority, 0) << "drawn while waiting, update " << i;
  }
  EXPECT_EQ(a.startWait, 0.0f);
  EXPECT_EQ(a.totalTime, 0.0f);
  a.Update();
  EXPECT_GT(a.frameTime, 0.0f);
  a.Render();
  EXPECT_EQ(data.priority, 7);
}

// A zero duration does not let one update run through the whole list: each update moves on by one
// frame, and after the last one the walk wraps to the first, giving 1, 2, 0, 1.
TEST(PaniAnime, FramesOfNoDurationPassOncePerUpdate) {
  CPaniData_Anime a;
  a.AddFrame("A", 0.0f);
  a.AddFrame("B", 0.0f);
  a.AddFrame("C", 0.0f);
  for (int32_t expected : {1, 2, 0, 1}) {
    a.Update();
    EXPECT_EQ(a.index, expected);
  }
}

// Type 5 at 0.25 gives 2 * 0.25² = 0.125, and type 6 at 0.25 gives half of a quadratic out at 0.5,
// so 0.375. Types outside 0..6 answer 1 whatever t is. The last case shows the missing clamp: 1 -
// (1 - 1.5)² = 0.75.
TEST(PaniAnime, EaseCurves) {
  struct {
    int32_t type;
    float t, value;
  } cases[] = {
      {0, 0.3f, 0.3f},    {1, 0.5f, 0.25f},  {2, 0.5f, 0.75f},  {3, 0.5f, 0.0625f},
      {4, 0.5f, 0.9375f}, {5, 0.25f, 0.125f}, {5, 0.75f, 0.875f}, {6, 0.25f, 0.375f},
      {6, 0.75f, 0.625f}, {7, 0.3f, 1.0f},    {-1, 0.3f, 1.0f},  {2, 1.5f, 0.75f},
  };
  for (auto& c : cases) EXPECT_FLOAT_EQ(PaniEase(c.type, c.t), c.value) << c.type << " " << c.t;
}

TEST(PaniAnime, EasedProgressOverAFewFrames) {
  CPaniData_Anime a;
  a.AddFrameEx("A", 0.1f, 1);  // quadratic in, six updates long
  a.AddFrame("B", 1.0f);
  float frameTime = 0;
  for (int n = 1; n <= 5; ++n) {
    a.Update();
    // Summed in float one tick at a time, so that the expected value gathers rounding in the same
    // manner as a timer advanced once per update.
    frameTime += 0.016666668f;
    float t = frameTime / 0.1f;
    EXPECT_FLOAT_EQ(a.progress, t) << n;
    EXPECT_FLOAT_EQ(a.eased, t * t) << n;
  }
  // The sixth tick brings the sum to about 0.1 s and ends A. What is left over is far less than
  // one tick, and one whole tick would already be 0.0167 of B's second.
  a.Update();
  EXPECT_EQ(a.index, 1);
  EXPECT_LT(a.progress, 0.01f);  // the remainder carried into B

  // An unknown ease type counts as fully eased from the first update, although progress has hardly
  // begun.
  CPaniData_Anime none;
  none.AddFrameEx("A", 1.0f, 7);
  none.Update();
  EXPECT_EQ(none.eased, 1.0f);
}

TEST(PaniAnime, JumpsLoopAndHold) {
  CPaniData_Anime loop;
  loop.AddFrame("A", 0.0f);
  loop.AddFrame("B", 0.0f);
  loop.AddJump(0);
  for (int32_t expected : {1, 0, 1, 0}) {
    loop.Update();
    EXPECT_EQ(loop.index, expected);
  }

  // A negative jump index is made absolute when the tag is added: the jump sits at 2, so -1 is
  // stored as 1. B then jumps to itself, which holds the anime on its last frame.
  CPaniData_Anime hold;
  hold.AddFrame("A", 0.0f);
  hold.AddFrame("B", 0.0f);
  hold.AddJump(-1);  // the tag before the jump: B
  EXPECT_EQ(hold.tags[2]->GetJumpIndex(), 1);
  for (int i = 0; i < 4; ++i) {
    hold.Update();
    EXPECT_EQ(hold.index, 1);
  }
}

// The comparison reads value against mode, not mode against value: "greater" with value 3 is taken
// at mode 2 and refused at mode 4. An unknown condition such as 42 is taken like "always". A taken
// jump lands on C at 3; otherwise the walk goes on to B at 2.
TEST(PaniAnime, ModeJumpConditions) {
  struct {
    int32_t condition, value, mode;
    bool taken;
  } cases[] = {
      {kPaniJumpGreater, 3, 0, true}, {kPaniJumpGreater, 3, 2, true},
      {kPaniJumpGreater, 3, 3, false}, {kPaniJumpGreater, 3, 4, false},
      {kPaniJumpEqual, 3, 3, true},   {kPaniJumpEqual, 3, 2, false},
      {kPaniJumpLess, 3, 4, true},    {kPaniJumpLess, 3, 3, false},
      {kPaniJumpAlways, 3, 9, true},  {42, 3, 9, true},
  };
  for (auto& c : cases) {
    CPaniData_Anime a;
    a.AddFrame("A", 0.0f);
    a.AddModeJump(3, c.condition, c.value);
    a.AddFrame("B", 0.0f);
    a.AddFrame("C", 0.0f);
    a.SetMode(c.mode);
    a.Update();
    EXPECT_EQ(a.index, c.taken ? 3 : 2) << c.condition << " " << c.value << " " << c.mode;
  }
}

// Labels match by exact case. A label is a tag with its own index but is never rested on: leaving
// A at 0 passes the label at 1 and stops at B, and the jump after C goes to 1 and again ends at 2.
TEST(PaniAnime, LabelsAndLabelJumps) {
  CPaniData_Anime a;
  a.AddFrame("A", 0.0f);
  a.AddTag("loop");
  a.AddFrame("B", 0.0f);
  a.AddFrame("C", 0.0f);
  a.AddTagJump("loop");
  EXPECT_EQ(a.FindTag("loop"), 1);
  EXPECT_EQ(a.FindTag("Loop"), -1);
  for (int32_t expected : {2, 3, 2, 3}) {
    a.Update();
    EXPECT_EQ(a.index, expected);
  }
  // A jump to an unknown label goes to the first tag.
  CPaniData_Anime unknown;
  unknown.AddFrame("A", 0.0f);
  unknown.AddFrame("B", 0.0f);
  unknown.AddTagJump("nowhere");
  unknown.Update();
  unknown.Update();
  EXPECT_EQ(unknown.index, 0);

  // SetFrameByTag lands on the first frame after the label.
  EXPECT_EQ(a.SetFrameByTag("loop"), 1);  // a label tag (type 2) was skipped
  EXPECT_EQ(a.index, 2);
}

// A label jump stores -1 as its target, so that number must never be used as an index. From B at 2
// the refused jump at 3 leads past the end of the list, and the walk goes to the label at 1 and on
// to the frame at 2.
TEST(PaniAnime, UntakenLabelJumpAtTheEndGoesToTheLabel) {
  CPaniData_Anime a;
  a.AddFrame("A", 0.0f);
  a.AddTag("here");
  a.AddFrame("B", 0.0f);
  a.AddModeTagJump("here", kPaniJumpEqual, 5);  // not taken at mode 0
  a.Update();
  EXPECT_EQ(a.index, 2);
  a.Update();  // past the last tag: the label, never index -1
  EXPECT_EQ(a.index, 2);
  EXPECT_TRUE(a.IsFrameTag(a.index));
}

// In the second list, the mode tag sets mode 1, which makes the jump back to 0 true on every
// round. A walk without a bound would hang the test instead of failing it. Whatever happens, the
// index must stay inside the list, because later calls start from it.
TEST(PaniAnime, TagListsWithoutFramesEnd) {
  // Each list would keep the walk circling for ever; every call must return.
  std::vector<std::function<void(CPaniData_Anime&)>> lists = {
      [](CPaniData_Anime& a) { a.AddTag("x"); a.AddJump(0); },
      [](CPaniData_Anime& a) { a.AddModeTag(1); a.AddModeJump(0, kPaniJumpEqual, 1); a.AddModeTag(0); },
      [](CPaniData_Anime& a) { a.AddTranslation(1, 0, 0); },
      [](CPaniData_Anime& a) { a.AddEnd(true); },
      [](CPaniData_Anime& a) { a.AddTag("x"); a.AddTagJump("x"); },
  };
  for (size_t i = 0; i < lists.size(); ++i) {
    CPaniData data;
    CPaniData_Anime a(&data);
    lists[i](a);
    for (int n = 0; n < 3; ++n) a.Update();
    a.Render();
    a.SkipToFrameTag();
    a.SetFrameIndex(0);
    a.SetFrameIndex(99);  // an index past the list starts at the first tag
    EXPECT_GE(a.index, 0) << i;
    EXPECT_LT(size_t(a.index), a.tags.size()) << i;
  }
}

TEST(PaniAnime, TranslationModeAndSoundTags) {
  // A recording sound-effect manager: "normal_se" with element 17; requests are recorded in its
  // play queue.
  SoundEffectManagerState saved = std::move(GetSoundEffectManagerState());
  // Starts from an empty manager so that the queue holds only this test's requests; the saved
  // state goes back at the end.
  GetSoundEffectManagerState() = SoundEffectManagerState{};
  CSEff_ElementList* list = CSoundEffect_Manager::AddList("normal_se");
  // Eighteen slots make 17 a valid index; only that slot gets an element.
  list->elements.resize(18);
  list->elements[17] = std::make_unique<CSoundEffect_Element>();
  const auto& requests = GetSoundEffectManagerState().playQueue;

  CPaniData_Anime a;
  // Lasts two updates. The second one leaves A and applies the translation, mode and sound tags at
  // 1 to 3 on its way to B at 4.
  a.AddFrame("A", 2.0f / 60.0f);
  a.AddTranslation(10, 20, 0);
  a.AddModeTag(4);
  a.AddSe(17);
  a.AddFrame("B", 1.0f);
  a.Update();
  EXPECT_TRUE(requests.empty());  // still in the first frame
  a.Update();                     // the sound tag is reached in this frame
  EXPECT_EQ(a.index, 4);
  EXPECT_EQ(a.GetMode(), 4);
  EXPECT_EQ(a.localMatrix.m[3][0], 10.0f);
  EXPECT_EQ(a.localMatrix.m[3][1], 20.0f);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].listIndex, list->index);
  EXPECT_EQ(requests[0].element, 17);

  // Drawing looks ahead without applying: no second sound, no second move.
  CPaniData data;
  a.SetCDat(&data);
  // Back on A, so that the look-ahead for the next frame has to cross the same three tags again.
  a.index = 0;
  a.Render();
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(a.localMatrix.m[3][0], 10.0f);
  GetSoundEffectManagerState() = std::move(saved);
}

// The end tag takes effect from Render as well as from Update: looking past B for the next frame
// stops the anime, and the false given to AddEnd hides it. The frame being drawn still reaches the
// data, as its priority of 3 shows.
TEST(PaniAnime, EndTagStopsAndHides) {
  CPaniData data;
  CPaniData_Anime a(&data);
  a.AddFrame("A", 0.0f);
  a.AddFrame("B", 1.0f);
  a.AddEnd(false);
  a.Update();
  EXPECT_EQ(a.index, 1);
  a.SetPrio(3);
  a.Render();  // B is drawn once; its look-ahead meets the end tag
  EXPECT_EQ(data.priority, 3);
  EXPECT_EQ(a.stopped, 1);
  EXPECT_EQ(a.GetView(), 0);
  float t = a.totalTime;
  a.Update();
  EXPECT_EQ(a.totalTime, t);  // a stopped anime does not move
  a.Reset();
  EXPECT_EQ(a.stopped, 0);
  EXPECT_EQ(a.index, 0);
}

TEST(PaniAnime, NumberedFrames) {
  CPaniData_Anime a;
  // Names are the base plus a three-digit number that grows by the step: 7, 12 and 17 give cur007,
  // cur012 and cur017. A count of 0, as below, adds nothing.
  a.AddNumberedFrames("cur", 7, 3, 5, 0, 0.1f);
  ASSERT_EQ(a.tags.size(), 3u);
  EXPECT_STREQ(a.tags[0]->GetPatternName(), "cur007");
  EXPECT_STREQ(a.tags[2]->GetPatternName(), "cur017");
  EXPECT_EQ(a.tags[0]->GetPatternIndex(), -100);
  a.AddNumberedFrames("x", 0, 0, 1, 0, 0.1f);
  EXPECT_EQ(a.tags.size(), 3u);
}

// A lookup that fails never answers null, so callers can use the result without a check. What they
// set on it is gone by the next failed lookup, even one made through another manager, and no real
// anime is touched.
TEST(PaniAnimeManager, UnknownNamesShareAnEmptyAnimeThatKeepsNoChanges) {
  CPaniData_AnimeManager m;
  CPaniData data;
  m.Add(&data, "cursor");
  EXPECT_EQ(m.GetCAnime("cursor")->data, &data);
  CPaniData_Anime* empty = m.GetCAnime("missing");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->IsNull());
  empty->SetMode(5);
  empty->AddFrame("A", 1.0f);
  empty->SetView(0);
  CPaniData_AnimeManager other;
  CPaniData_Anime* again = other.GetCAnime("also missing");
  EXPECT_EQ(again->GetMode(), 0);
  EXPECT_TRUE(again->tags.empty());
  EXPECT_EQ(again->GetView(), 1);
  EXPECT_EQ(m.GetCAnime("cursor")->GetMode(), 0);
}

TEST(PaniAnimeManager, UpdateCountsAndFinalizeEmpties) {
  CPaniData_AnimeManager m;
  m.Add(nullptr, "a")->AddFrame("A", 1.0f);
  // A repeated name adds a second anime instead of replacing the first. Lookup by name finds the
  // earlier one, while calls on the whole group, such as SetMode, reach both.
  m.Add(nullptr, "a");
  EXPECT_EQ(m.FindAnimeIndex("a"), 0);
  m.Update();
  m.Update();
  EXPECT_EQ(m.updateCount, 2);
  m.SetMode(3);
  EXPECT_EQ(m.animes[1]->GetMode(), 3);
  PaniSharedAnimeColour() = 0x80FFFFFF;
  m.SetAllColour();
  EXPECT_EQ(m.animes[0]->colour, 0x80FFFFFFu);
  // The colour is program-wide, so it goes back to white for the tests that follow.
  PaniSharedAnimeColour() = 0xFFFFFFFF;
  m.Finalize();
  EXPECT_TRUE(m.animes.empty());
  EXPECT_EQ(m.updateCount, 0);
}

// ---------------------------------------------------------------------------------------------
// State blocks

std::vector<uint8_t> Save(const CPaniData_AniFrameTag& t) {
  bytes::ByteWriter w;
  t.SaveState(w);
  return w.take();
}

// Integers are big-endian but floats little-endian: 0.5 is 0x3F000000 and appears as 0, 0, 0,
// 0x3F. Strings are a four-byte length and their characters with no terminator. The end tag's flag
// takes a single byte, which makes its block five bytes long.
TEST(PaniState, TagBlocksByteForByte) {
  CPaniData_AniFrame frame(0.5f, "A", 2);
  frame.patternIndex = 3;
  EXPECT_EQ(Save(frame), (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 0x3F, 0, 0, 0, 2, 0, 0, 0, 1,
                                               0x41, 0, 0, 0, 0}));
  EXPECT_EQ(Save(CPaniData_AniFrame_EndTag(1)), (std::vector<uint8_t>{1, 0, 0, 0, 6}));
  EXPECT_EQ(Save(CPaniData_AniFrame_JumpTag(std::string("L"), 2, -1)),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                                  0, 1, 'L', 0, 0, 0, 1}));
  EXPECT_EQ(Save(CPaniData_AniFrame_StringTag("ab")),
            (std::vector<uint8_t>{0, 0, 0, 2, 'a', 'b', 0, 0, 0, 2}));
  EXPECT_EQ(Save(CPaniData_AniFrame_TranslationTag(1.0f, 0, -2.0f)),
            (std::vector<uint8_t>{0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 3}));
  EXPECT_EQ(Save(CPaniData_AniFrame_ModeTag(0x0102)), (std::vector<uint8_t>{0, 0, 1, 2, 0, 0, 0, 4}));
  EXPECT_EQ(Save(CPaniData_AniFrame_SeTag(9)), (std::vector<uint8_t>{0, 0, 0, 9, 0, 0, 0, 5}));
}

// The size depends on the tags: 92 bytes of fields ending with the tag count, four bytes of type
// per tag, a 64-byte matrix, then the tag blocks. With one end tag that is 92 + 4 + 64 + 5 = 165,
// so the matrix starts at 96 and the tag block at 160.
TEST(PaniState, AnimeBlockLayout) {
  CPaniData data;
  CPaniData_Anime a(&data);
  a.SetPrio(0x11);
  a.speed = 2.0f;
  a.SetPosition(-1, 5);
  a.colour = 0xAABBCCDD;
  a.AddEnd(true);
  bytes::ByteWriter w;
  EXPECT_EQ(a.SaveState(w), 165u);
  auto b = w.data();
  ASSERT_EQ(b.size(), 165u);
  auto be = [&](size_t at) { return bytes::LoadU32BE(&b[at]); };
  EXPECT_EQ(be(0), 0x11u);
  EXPECT_EQ(be(12), 0xFFFFFFFFu);  // base priority -1
  EXPECT_EQ(bytes::LoadU32LE(&b[16]), 0x3F800000u);  // factor 1.0, little-endian
  EXPECT_EQ(bytes::LoadU32LE(&b[40]), 0x40000000u);  // speed 2.0
  EXPECT_EQ(be(48), 0xFFFFFFFFu);
  EXPECT_EQ(be(52), 5u);
  EXPECT_EQ(be(56), 1000u);
  EXPECT_EQ(be(60), 0xAABBCCDDu);
  EXPECT_EQ(be(68), 1u);
  // The data is stored as its id, not as a pointer, so loading needs a living CPaniData with that
  // id.
  EXPECT_EQ(be(84), data.GetId());
  EXPECT_EQ(be(88), 1u);
  EXPECT_EQ(be(92), 6u);
  EXPECT_EQ(bytes::LoadU32LE(&b[96]), 0x3F800000u);  // matrix _11
  EXPECT_EQ(bytes::LoadU32LE(&b[96 + 4]), 0u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 160, b.end()), (std::vector<uint8_t>{1, 0, 0, 0, 6}));
}

TEST(PaniState, ManagerBlocksRoundTrip) {
  CPaniData_AnimeManager empty;
  empty.updateCount = 3;
  bytes::ByteWriter w0;
  EXPECT_EQ(empty.SaveState(w0), 24u);
  EXPECT_EQ(w0.data(), (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  CPaniData data;
  CPaniData_AnimeManager m;
  m.dimThreshold = 4;
  m.overrideFlag = true;
  CPaniData_Anime* a = m.Add(&data, "title");
  a->AddFrame("A", 0.25f);
  a->AddTag("x");
  a->AddTranslation(3, 4, 5);
  a->AddModeTagJump("x", kPaniJumpLess, 2);
  a->AddSe(8);
  a->AddModeTag(1);
  a->AddEnd(false);
  // The frame of 0.25 s is over after about 15 updates, so 20 carry the walk into the tags behind
  // it and the saved state differs from a fresh one. "second" is added afterwards to keep its
  // start wait at the full 0.5.
  for (int i = 0; i < 20; ++i) m.Update();
  m.Add(nullptr, "second")->SetStartWait(0.5f);
  bytes::ByteWriter w;
  size_t n = m.SaveState(w);
  EXPECT_EQ(n, w.size());

  CPaniData_AnimeManager loaded;
  bytes::ByteReader r(w.data());
  EXPECT_EQ(loaded.LoadState(r), n);
  bytes::ByteWriter again;
  loaded.SaveState(again);
  // Saving the loaded manager again and comparing bytes covers every stored field without naming
  // each one.
  EXPECT_EQ(again.data(), w.data());
  EXPECT_EQ(loaded.GetCAnime("title")->data, &data);
  EXPECT_EQ(loaded.GetCAnime("second")->startWait, 0.5f);

  // The manager flag reads true only for 1; the anime flag for anything but 0.
  std::vector<uint8_t> b = w.data();
  // Byte 15 is the low byte of the manager's flag word at 12. The first anime's block starts at
  // 24, and its own flag word lies at 8 within it, so 24 + 11 is that word's low byte.
  b[15] = 2;
  b[24 + 11] = 2;
  CPaniData_AnimeManager flags;
  bytes::ByteReader rf(b);
  ASSERT_EQ(flags.LoadState(rf), n);
  EXPECT_FALSE(flags.overrideFlag);
  EXPECT_TRUE(flags.animes[0]->overrideFlag);
}

TEST(PaniState, CorruptBlocksLoadNothing) {
  CPaniData_AnimeManager m;
  CPaniData data;
  CPaniData_Anime* a = m.Add(&data, "a");
  a->AddFrame("pattern", 0.5f);
  a->AddEnd(true);
  bytes::ByteWriter w;
  m.SaveState(w);
  const std::vector<uint8_t> good = w.data();

  CPaniData_AnimeManager target;
  target.Add(nullptr, "kept");
  // A refusal has two parts: LoadState answers 0, and the target still holds the anime it had
  // before.
  auto refused = [&](const std::vector<uint8_t>& b) {
    bytes::ByteReader r(b);
    return target.LoadState(r) == 0 && target.FindAnimeIndex("kept") == 0;
  };
  // Every length short of the whole block must be refused, including cuts inside a number, a name
  // or the matrix.
  for (size_t len = 0; len < good.size(); ++len)
    EXPECT_TRUE(refused(std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(len)))) << len;

  // Offsets add up from 24 bytes of manager header. With two tags the tag blocks start 156 + 8
  // into the anime. In the frame's block, four words and the seven letters of "pattern" come
  // before the type, whose low byte is at 4 * 4 + 7 + 3. The end tag's flag is counted from the
  // back: its five-byte block, then a four-byte length and the one-letter name. Setting a high
  // byte to 0x7F turns the anime count of 1 into 2,130,706,433.
  struct {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"huge anime count", 16, 0x7F},
      {"huge tag count", 24 + 88, 0x7F},
      {"tag index past the list", 24 + 44 + 3, 9},
      {"unknown data id", 24 + 84, 0x7E},
      {"frame name length past the block", 24 + 156 + 8 + 12, 0x40},
      {"tag type at the end not matching", 24 + 156 + 8 + 4 * 4 + 7 + 3, 5},
      {"end tag visible byte not 0 or 1", good.size() - 4 - 1 - 5, 7},
  };
  for (auto& c : cases) {
    // Each case damages one byte of a fresh copy, so a refusal can come only from that byte.
    std::vector<uint8_t> b = good;
    ASSERT_LT(c.at, b.size()) << c.what;
    b[c.at] = c.value;
    EXPECT_TRUE(refused(b)) << c.what;
  }
}

// An id stops resolving once its data is destroyed, so a state block saved earlier cannot lead to
// a dangling pointer.
TEST(PaniState, DataIdsAreUniqueAndForgottenWithTheData) {
  auto d1 = std::make_unique<CPaniData>();
  CPaniData d2;
  EXPECT_NE(d1->GetId(), 0u);
  EXPECT_NE(d1->GetId(), d2.GetId());
  uint32_t id = d1->GetId();
  EXPECT_EQ(CPaniData::FindById(id), d1.get());
  d1.reset();
  EXPECT_EQ(CPaniData::FindById(id), nullptr);
}

}  // namespace
