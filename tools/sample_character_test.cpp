/*
 * Builds the sample character with the data builder in a temporary folder, loads it back through
 * its project file and checks the image count, a pattern lookup, the punch's attack box and the
 * page flags. It then steps an animation player through the punch until it ends. The builder has
 * to finish before the load, and the player works on the graphics loaded earlier in the same test.
 */
#include "tools/sample_character.h"

#include <gtest/gtest.h>

#include "librariesandsdks/dxtools/formats/jud6files_player.h"
#include "librariesandsdks/dxtools/formats/jud6files_project.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sampledata.h"

namespace {

TEST(SampleCharacter, LoadsThroughItsProjectAndPlays) {
  TempDataFolder folder;
  CSampleDataBuilder data(folder.path().string());
  AddCharacterSampleData(data);
  std::string problem;
  ASSERT_TRUE(data.Finish(&problem)) << problem;

  auto project = CJudraProject::Load("data/sample/sample.txt");
  ASSERT_NE(project, nullptr);
  CJudraCharaGraphics graphics;
  ASSERT_TRUE(LoadJudraCharaGraphics(graphics, *project));
  ASSERT_NE(graphics.data, nullptr);
  ASSERT_NE(graphics.spriteSet, nullptr);
  EXPECT_EQ(GetSpriteImageCount(graphics.spriteSet.get()), 12)
      << "ten poses, the projectile's ball and the ribbon's band";
  EXPECT_EQ(FindJudraPattern(graphics.data.get(), "punch", -1), 1);
  const CJudraFrame* hit = graphics.data->Frame(1, 1);
  ASSERT_NE(hit, nullptr);
  ASSERT_EQ(hit->AttackBoxCount(), 1);
  EXPECT_TRUE(IsJudraBoxValid(*hit->attackSlots[0]));
  auto pages = BuildJudraPageUsage(graphics);
  ASSERT_NE(pages, nullptr);
  for (uint8_t used : pages->bytes) EXPECT_EQ(used, 1);

  // The punch runs 4 + 6 + 4 frames (a frame of duration d lasts d + 1 steps), then stands.
  CJudraAnimPlayer player;
  // This is a borrowed pointer, so graphics has to outlive the player.
  player.data = graphics.data.get();
  player.pendingPattern = 1;
  int steps = 0;
  for (; steps < 100; ++steps) {
    CJudraAnimStep step;
    player.Step(step);
    if (step.patternEnded) break;
  }
  // The break skips the increment, so steps is 16 on the seventeenth step; if the pattern never
  // ended, it would reach 100 and fail here.
  EXPECT_EQ(steps + 1, 5 + 7 + 5);
  EXPECT_EQ(player.pattern, 0);
}

}  // namespace
