#include "librariesandsdks/dxtools/formats/jud6files_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct FrameDesc {
  uint16_t duration;
  uint8_t endCode;
  uint8_t endFlags = 0;
  int16_t jumpFrame = 0;
  int16_t jumpPattern = 0;
  int16_t loopCount = 0;
  int16_t loopFrame = 0;
};

void AddPattern(CJudraData& data, int number, const std::vector<FrameDesc>& frames) {
  auto pattern = std::make_unique<CJudraPattern>();
  for (const FrameDesc& s : frames) {
    auto f = std::make_unique<CJudraFrame>();
    f->duration = s.duration;
    f->endCode = s.endCode;
    f->endFlags = s.endFlags;
    f->jumpFrame = s.jumpFrame;
    f->jumpPattern = s.jumpPattern;
    f->loopCount = s.loopCount;
    f->loopFrame = s.loopFrame;
    pattern->frames.push_back(std::move(f));
  }
  data.patterns[number] = std::move(pattern);
}

CJudraAnimPlayer PlayerAt(const CJudraData& data, int pattern, int frame, int speed = 128) {
  CJudraAnimPlayer p;
  p.data = &data;
  p.pattern = pattern;
  p.frame = frame;
  p.speed = speed;
  return p;
}

// Steps until the frame changes; the number of steps taken.
int StepsUntilFrameChange(CJudraAnimPlayer& p, int limit = 100) {
  for (int i = 1; i <= limit; ++i) {
    CJudraAnimStep step;
    p.Step(step);
    if (step.frameChanged) return i;
  }
  return -1;
}

TEST(JudraAnimPlayer, FrameTiming) {
  CJudraDataPtr data(NewJudraData());
  AddPattern(*data, 1, {{2, 1}, {2, 1}, {5, 3}});
  struct Case {
    const char* name;
    int speed;
    int steps;
  };
  const Case cases[] = {
      {"speed 128, duration 2: ends on the third step (ticks 3 > 2)", 128, 3},
      {"speed 64: a tick every second step; a started half tick counts", 64, 5},
      {"speed 300 adds one tick per step only", 300, 2},
  };
  for (const Case& c : cases) {
    CJudraAnimPlayer p = PlayerAt(*data, 1, 0, c.speed);
    EXPECT_EQ(StepsUntilFrameChange(p), c.steps) << c.name;
    EXPECT_EQ(p.frame, 1) << c.name;
    EXPECT_EQ(p.ticks, 0) << c.name;
  }
  // Speed 300: the surplus above 128 is dropped in steps of 128.
  CJudraAnimPlayer p = PlayerAt(*data, 1, 0, 300);
  CJudraAnimStep step;
  EXPECT_EQ(p.Step(step), 0);
  EXPECT_EQ(p.ticks, 1);
  EXPECT_EQ(p.subStep, 300 - 256);
  EXPECT_EQ(step.ticked, 1);
}

TEST(JudraAnimPlayer, StopAndPendingChanges) {
  CJudraDataPtr data(NewJudraData());
  AddPattern(*data, 1, {{0, 3}});
  AddPattern(*data, 2, {{1, 1}, {1, 1}, {9, 1}});
  CJudraAnimPlayer p = PlayerAt(*data, 1, 0);
  CJudraAnimStep step;
  EXPECT_EQ(p.Step(step), 1);
  EXPECT_EQ(step.stopped, 1);
  EXPECT_EQ(p.ticks, -1);
  // A stopped player does not move on its own.
  CJudraAnimStep idle;
  EXPECT_EQ(p.Step(idle), 0);
  EXPECT_EQ(p.ticks, -1);
  // Pending pattern and frame together: the new pattern starts at frame 0 and runs again.
  p.pendingPattern = 2;
  p.pendingFrame = 2;
  CJudraAnimStep change;
  EXPECT_TRUE(p.ApplyPendingJumps(change));
  EXPECT_EQ(change.patternChanged, 1);
  EXPECT_EQ(change.frameChanged, 1);
  EXPECT_EQ(p.pattern, 2);
  EXPECT_EQ(p.frame, 0);
  EXPECT_EQ(p.pendingFrame, -1);
  EXPECT_EQ(p.ticks, 0);
  CJudraAnimStep run;
  EXPECT_EQ(p.Step(run), 0);
  EXPECT_EQ(p.ticks, 1);
  EXPECT_EQ(p.nextFrame, 1);
  EXPECT_EQ(p.duration, 1);
  // While running, a pending frame is taken by the step itself.
  p.pendingFrame = 2;
  CJudraAnimStep jump;
  EXPECT_EQ(p.Step(jump), 1);
  EXPECT_EQ(p.frame, 2);
  EXPECT_EQ(jump.patternChanged, 0);
  EXPECT_EQ(p.duration, 9);
}

TEST(JudraAnimPlayer, LoopRunsItsBodyCountTimes) {
  CJudraDataPtr data(NewJudraData());
  // Frame 0 sets the count 3; frames 1-2 are the body; frame 2 loops back to 1 and exits to 3.
  AddPattern(*data, 0, {{0, 1, 0, 0, 0, 3}, {0, 1}, {0, 2, kJudraEndLoopExit, 1, 0, 0, 3}, {0, 3}});
  CJudraAnimPlayer p = PlayerAt(*data, 0, 0);
  p.pendingFrame = 0;  // enter frame 0, which sets the count
  std::vector<int> visited;
  for (int i = 0; i < 20 && p.ticks != -1; ++i) {
    CJudraAnimStep step;
    p.Step(step);
    if (step.frameChanged) visited.push_back(p.frame);
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 1, 2, 1, 2, 3}));

  // A frame with a non-zero loop count resets the counter every time it is entered.
  CJudraDataPtr reset(NewJudraData());
  AddPattern(*reset, 0, {{0, 1}, {0, 2, kJudraEndLoopExit, 1, 0, 2, 2}, {0, 3}});
  CJudraAnimPlayer q = PlayerAt(*reset, 0, 0);
  for (int i = 0; i < 10; ++i) {
    CJudraAnimStep step;
    q.Step(step);
  }
  EXPECT_NE(q.frame, 2);  // the count is refilled on every pass: the exit is never taken
}

TEST(JudraAnimPlayer, EndOfPatternAndDirectJumps) {
  CJudraDataPtr data(NewJudraData());
  AddPattern(*data, 5, {{0, 1}, {0, 0, 0, 7}});
  AddPattern(*data, 7, {{0, 0, kJudraEndJumpRelative, 1}});
  AddPattern(*data, 8, {{0, 1, kJudraEndJumpToPattern, 0, 5}, {0, 1, 0, 0, 4}});
  struct Case {
    const char* name;
    int pattern, frame, hold, mode;
    int wantPattern, wantFrame, wantPatternChanged, wantEnded;
  };
  const Case cases[] = {
      {"end code 0 goes to the jump frame field as a pattern", 5, 1, 0, 0, 7, 0, 1, 1},
      {"end code 0 relative: added to the pattern", 7, 0, 0, 0, 8, 0, 1, 1},
      {"hold pattern: end code 0 restarts the same pattern", 5, 1, 1, 0, 5, 0, 0, 1},
      {"direct jump with bit 0: to the jump pattern", 8, 0, 0, 1, 5, 0, 1, 0},
      {"direct jump with bit 0 and hold: frame 0 only", 8, 0, 1, 1, 8, 0, 0, 0},
      {"direct jump without bit 0: the frame becomes the jump pattern field", 8, 1, 0, 1, 8, 4, 0, 0},
  };
  for (const Case& c : cases) {
    CJudraAnimPlayer p = PlayerAt(*data, c.pattern, c.frame);
    CJudraAnimStep step;
    step.holdPattern = c.hold;
    step.mode = c.mode;
    EXPECT_EQ(p.Step(step), 1) << c.name;
    EXPECT_EQ(p.pattern, c.wantPattern) << c.name;
    EXPECT_EQ(p.frame, c.wantFrame) << c.name;
    EXPECT_EQ(step.patternChanged, c.wantPatternChanged) << c.name;
    EXPECT_EQ(step.patternEnded, c.wantEnded) << c.name;
    EXPECT_EQ(step.frameChanged, 1) << c.name;
  }
  // No frame: nothing happens, not even the counters.
  CJudraAnimPlayer none = PlayerAt(*data, 9, 0);
  CJudraAnimStep step;
  EXPECT_EQ(none.Step(step), 0);
  EXPECT_EQ(none.stepCount, 0);
  EXPECT_FALSE(none.stepped);
}

TEST(JudraAnimPlayer, ProgressWithinFrame) {
  CJudraDataPtr data(NewJudraData());
  AddPattern(*data, 0, {{4, 1}, {0, 9}});
  CJudraAnimPlayer p = PlayerAt(*data, 0, 0, 64);
  CJudraAnimStep step;
  p.Step(step);  // sub-step 64, ticks 0: numerator 0
  EXPECT_EQ(p.progress, 0.0f);
  p.Step(step);  // ticks 1, sub-step 0: (128 - 64) / 512
  EXPECT_FLOAT_EQ(p.progress, 0.125f);
  EXPECT_EQ(p.duration, 4);
  // A frame of duration 0 never divides by zero.
  CJudraAnimPlayer q = PlayerAt(*data, 0, 1);
  q.ticks = 5;
  q.Step(step);
  EXPECT_EQ(q.progress, 0.0f);
}

// A restored state block may hold any tick count: at the top of the range the count wraps as a
// 32-bit word, and its low 16 bits are what the frame's duration is compared with.
TEST(JudraAnimPlayer, TickCountAtTheTopOfItsRangeWraps) {
  CJudraDataPtr data(NewJudraData());
  AddPattern(*data, 0, {{4, 1}, {4, 1}});
  struct Case {
    const char* name;
    int32_t subStep, speed;
    int32_t ticksAfter;
  };
  const Case cases[] = {
      {"counted with the started sub-step", 1, 0, INT32_MAX},
      {"ticked past the top", 0, 128, INT32_MIN},
  };
  for (const Case& c : cases) {
    CJudraAnimPlayer p = PlayerAt(*data, 0, 0, c.speed);
    p.ticks = INT32_MAX;
    p.subStep = c.subStep;
    CJudraAnimStep step;
    p.Step(step);
    EXPECT_EQ(p.ticks, c.ticksAfter) << c.name;
    EXPECT_EQ(step.frameChanged, 0) << c.name;  // 0x80000000 counts as 0 ticks of the frame
    EXPECT_EQ(p.frame, 0) << c.name;
  }
}

TEST(JudraAnimPlayer, StateBlockBytes) {
  CJudraDataPtr data(NewJudraData());
  AddPattern(*data, 3, {{6, 1}, {6, 2, kJudraEndLoopExit, 0, 0, 0, 0}});
  CJudraAnimPlayer p = PlayerAt(*data, 3, 0, 96);
  for (int i = 0; i < 4; ++i) {
    CJudraAnimStep step;
    p.Step(step);
  }
  p.pendingFrame = 1;
  p.reserved = 0x01020304;
  p.loopCounter = -2;

  uint8_t block[kJudraPlayerStateSize + 1];
  std::memset(block, 0xEE, sizeof block);
  ASSERT_EQ(p.SaveState(block), kJudraPlayerStateSize);
  EXPECT_EQ(block[kJudraPlayerStateSize], 0xEE);  // nothing past the block
  const uint8_t head[] = {0, 0, 0, 3};            // pattern 3, big-endian
  EXPECT_EQ(std::memcmp(block, head, 4), 0);
  const uint8_t pending[] = {0, 0, 0, 1};         // pending frame at offset 16
  EXPECT_EQ(std::memcmp(block + 16, pending, 4), 0);
  const uint8_t loop[] = {0xFF, 0xFF, 0xFF, 0xFE};  // loop counter at offset 28
  EXPECT_EQ(std::memcmp(block + 28, loop, 4), 0);
  uint8_t progress[4];
  std::memcpy(progress, &p.progress, 4);            // machine order at offset 44
  EXPECT_EQ(std::memcmp(block + 44, progress, 4), 0);
  const uint8_t reserved[] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(block + 52, reserved, 4), 0);
  EXPECT_EQ(block[56], 1);                          // stepped
  const uint32_t id = GetJudraDataId(data.get());
  EXPECT_NE(id, 0u);
  EXPECT_EQ(block[61], static_cast<uint8_t>(id >> 24));
  EXPECT_EQ(block[64], static_cast<uint8_t>(id));

  CJudraAnimPlayer q;
  ASSERT_EQ(q.LoadState(block), kJudraPlayerStateSize);
  EXPECT_EQ(q.data, data.get());
  uint8_t again[kJudraPlayerStateSize];
  q.SaveState(again);
  EXPECT_EQ(std::memcmp(block, again, kJudraPlayerStateSize), 0);
  // The restored player continues exactly as the original.
  for (int i = 0; i < 10; ++i) {
    CJudraAnimStep a, b;
    EXPECT_EQ(p.Step(a), q.Step(b));
    EXPECT_EQ(p.frame, q.frame);
    EXPECT_EQ(p.ticks, q.ticks);
  }

  // A data set that no longer exists restores as none.
  const uint32_t gone = GetJudraDataId(data.get());
  data.reset();
  EXPECT_EQ(FindJudraDataById(gone), nullptr);
  CJudraAnimPlayer r;
  r.LoadState(block);
  EXPECT_EQ(r.data, nullptr);
}

}  // namespace
