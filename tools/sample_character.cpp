#include "tools/sample_character.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/jud6writer.h"
#include "tools/picslcwriter.h"
#include "tools/sampledata.h"
#include "tools/sample_sound.h"

namespace {

constexpr int kCharacterWidth = 96;
constexpr int kCharacterHeight = 160;

// A figure of palette indices: head, body and legs, and an arm reaching `reach` pixels forward;
// `bob` lowers the upper body. Index 0 is transparent; 1..63 shade from dark to light.
std::vector<uint8_t> Figure(int bob, int reach) {
  std::vector<uint8_t> px(kCharacterWidth * kCharacterHeight, 0);
  auto put = [&](int x, int y, int shade) {
    if (x >= 0 && x < kCharacterWidth && y >= 0 && y < kCharacterHeight) px[static_cast<size_t>(y * kCharacterWidth + x)] = static_cast<uint8_t>(shade);
  };
  for (int y = 0; y < kCharacterHeight; ++y) {
    for (int x = 0; x < kCharacterWidth; ++x) {
      const float dx = static_cast<float>(x - 40);
      const float hy = static_cast<float>(y - 22 - bob);
      if (dx * dx + hy * hy < 17 * 17) put(x, y, 40 + static_cast<int>(20 - std::sqrt(dx * dx + hy * hy)));
      if (y >= 40 + bob && y < 100 && std::abs(x - 40) < 18) put(x, y, 20 + (x - 22));
      if (y >= 100 && y < kCharacterHeight && (std::abs(x - 31) < 7 || std::abs(x - 49) < 7)) put(x, y, 12 + (y - 100) / 4);
    }
  }
  for (int x = 40; x < 40 + 14 + reach && x < kCharacterWidth; ++x) {
    for (int y = 50 + bob; y < 58 + bob; ++y) put(x, y, 55);
  }
  return px;
}

// The projectile: a glowing ball of `kBallSize` pixels, bright in its core and fading to its rim,
// so that it reads as a shot and not as a second fighter.
constexpr int kBallSize = 48;
std::vector<uint8_t> Ball() {
  std::vector<uint8_t> px(kBallSize * kBallSize, 0);
  const float radius = kBallSize / 2.0f - 1.0f;
  for (int y = 0; y < kBallSize; ++y) {
    for (int x = 0; x < kBallSize; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - kBallSize / 2.0f, dy = static_cast<float>(y) + 0.5f - kBallSize / 2.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < radius) px[static_cast<size_t>(y * kBallSize + x)] = static_cast<uint8_t>(63 - static_cast<int>(40.0f * d / radius));
    }
  }
  return px;
}

// The fireball's ribbon picture: a band bright along its middle line, fading toward both edges
// and from the head (left) to the tail (right).
constexpr int kTrailLength = 64, kTrailWidth = 16;
std::vector<uint8_t> Trail() {
  std::vector<uint8_t> px(kTrailLength * kTrailWidth, 0);
  for (int y = 0; y < kTrailWidth; ++y) {
    const float across = 1.0f - std::fabs(static_cast<float>(y) + 0.5f - kTrailWidth / 2.0f) / (kTrailWidth / 2.0f);
    for (int x = 0; x < kTrailLength; ++x) {
      const float along = 1.0f - static_cast<float>(x) / kTrailLength;
      px[static_cast<size_t>(y * kTrailLength + x)] = static_cast<uint8_t>(1 + static_cast<int>(62.0f * along * across));
    }
  }
  return px;
}

// The avatar's picture: the figure scaled to kAvatarSize pixels high, kAvatarWidth wide.
constexpr int kAvatarSize = 48;
constexpr int kAvatarWidth = kCharacterWidth * kAvatarSize / kCharacterHeight;
std::vector<uint8_t> Shrunk(const std::vector<uint8_t>& figure) {
  std::vector<uint8_t> px(kAvatarWidth * kAvatarSize, 0);
  for (int y = 0; y < kAvatarSize; ++y) {
    for (int x = 0; x < kAvatarWidth; ++x) {
      px[static_cast<size_t>(y * kAvatarWidth + x)] =
          figure[static_cast<size_t>(y * kCharacterHeight / kAvatarSize * kCharacterWidth + x * kCharacterWidth / kAvatarWidth)];
    }
  }
  return px;
}

CSpritePalette Blues() {
  CSpritePalette p{};
  for (int i = 1; i < 256; ++i) {
    const int v = std::min(255, i * 4);
    p[i] = {static_cast<uint8_t>(v / 4), static_cast<uint8_t>(v / 2), static_cast<uint8_t>(v), 255};
  }
  return p;
}

// A frame of one image: the push box (slot 0) and the hurt box (slot 1) cover the figure; `top`
// is the figure's height in pixels above its feet.
JudraFrameDesc Frame(int image, int duration, uint8_t endCode, int top = 150) {
  JudraFrameDesc f;
  f.graphics.layers[0].kind = 0;
  f.graphics.layers[0].sprite = static_cast<int16_t>(image);
  f.graphics.duration = static_cast<uint16_t>(duration);
  f.graphics.endCode = endCode;
  f.bodyBoxes = {{-24, -top, 24, 0, 0}, {-28, -top, 28, 0, 0}};
  return f;
}

// Position statuses of a frame's state record.
constexpr uint8_t kStanding = 0, kInAir = 1, kCrouching = 2;

// A pattern of frames that the fighter may leave at any time for another move (walking, crouching,
// standing), in the given stance.
JudraPatternDesc FreePattern(int number, const char* name, std::vector<int> images, int duration, uint8_t stance,
                             int top = 150) {
  JudraPatternDesc p;
  p.number = number;
  p.name = name;
  p.lookupName = name;
  for (int image : images) {
    JudraFrameDesc f = Frame(image, duration, 1, top);
    f.state.asss = stance;
    f.state.asmv = 1;
    p.frames.push_back(f);
  }
  p.frames.back().graphics.endCode = 2;  // loops until a move changes it
  return p;
}

// A pattern held by its move (a reaction, the jump): one looping frame that is not free to leave.
JudraPatternDesc HeldPattern(int number, const char* name, int image, uint8_t stance) {
  JudraPatternDesc p;
  p.number = number;
  p.name = name;
  p.lookupName = name;
  JudraFrameDesc f = Frame(image, 30, 2);
  f.state.asss = stance;
  p.frames.push_back(f);
  return p;
}

// The hit a frame carries: damage, the standing and crouching reaction on a hit and on a guard
// (the vector list's "Stagger", entry 0, on the ground), guardable standing and crouching.
CJudraAttack Strike(int16_t damage) {
  CJudraAttack a;
  a.atgd = 0x1 | 0x4;
  for (int stance : {0, 2}) a.vectors[stance] = {1, 0, 1, 0};
  // In the air a hit or a guard launches the fighter (the list's "Launch", entry 1): the stagger
  // has no fall in it and would leave an airborne fighter where it was hit.
  a.vectors[1] = {0, 1, 0, 1};
  a.athe[0] = damage;
  a.atge[1] = static_cast<int16_t>(damage / 10);
  return a;
}

}  // namespace

void AddCharacterSampleData(CSampleDataBuilder& data) {
  // Images 0-3 stand (a bob of 0, 1, 2, 1 pixels), 4-6 punch, 7 crouch, 8 guard, 9 hurt, 10 the ball,
  // 11 the ribbon's band.
  CPicslcPacker packer(32);
  const int bobs[] = {0, 1, 2, 1};
  const int reaches[] = {10, 40, 20};
  const int left = kSpriteOriginX - 40, top = kSpriteOriginY - kCharacterHeight;
  // The online menus' avatar is the same figure shrunk to a 48-pixel picture whose top-left lies
  // at the drawing position: the lists place it inside a row beside the player's name.
  CPicslcPacker avatar(32);
  auto add = [&](int number, const std::string& name, const std::vector<uint8_t>& figure) {
    packer.AddIndexedImage(number, name, left, top, kCharacterWidth, kCharacterHeight, figure);
    avatar.AddIndexedImage(number, name, kSpriteOriginX + (kAvatarSize - kAvatarWidth) / 2, kSpriteOriginY, kAvatarWidth,
                           kAvatarSize, Shrunk(figure));
  };
  for (int i = 0; i < 4; ++i) add(i, "stand" + std::to_string(i), Figure(bobs[i], 0));
  for (int i = 0; i < 3; ++i) add(4 + i, "punch" + std::to_string(i), Figure(0, reaches[i]));
  add(7, "crouch0", Figure(40, 0));
  add(8, "guard0", Figure(4, -12));
  add(9, "hurt0", Figure(8, -14));
  // Image 10, the projectile and the hit spark, centred on the object's position.
  packer.AddIndexedImage(10, "ball0", kSpriteOriginX - kBallSize / 2, kSpriteOriginY - kBallSize / 2, kBallSize, kBallSize, Ball());
  // Image 11, the picture the fireball's ribbon is drawn with.
  packer.AddIndexedImage(11, "trail0", kSpriteOriginX - kTrailLength / 2, kSpriteOriginY - kTrailWidth / 2, kTrailLength,
                         kTrailWidth, Trail());
  packer.Desc().sharedPalette = Blues();
  avatar.Desc().sharedPalette = Blues();
  const std::vector<uint8_t> sprites = WritePicslcFile(packer.Desc());
  data.AddLoose("data/sample/sample.pic", sprites);
  data.AddLoose("grpdat/Network/new/avater/ava_sample.pic", WritePicslcFile(avatar.Desc()));

  JudraPatternDesc stand;
  stand.number = 0;
  stand.name = "stand";
  stand.lookupName = "stand";
  for (int i = 0; i < 4; ++i) {
    stand.frames.push_back(Frame(i, 8, 1));
    stand.frames.back().state.asmv = 1;
  }
  stand.frames.back().graphics.endCode = 0;  // end of pattern: back to pattern 0
  JudraPatternDesc punch;
  punch.number = 1;
  punch.name = "punch";
  punch.lookupName = "punch";
  for (int i = 0; i < 3; ++i) punch.frames.push_back(Frame(4 + i, i == 1 ? 6 : 4, 1));
  // The wind-up swishes: a sound command of the frame plays the system list's swing sound.
  punch.frames[0].effects.push_back(CJudraEffect{9, 0, {kSampleSwingSound}});
  punch.frames[1].hasAttack = true;
  punch.frames[1].attack = Strike(1000);
  punch.frames[1].state.asaa = 1;
  punch.frames[1].attackBoxes = {{10, -110, 58, -94, 0}};
  punch.frames.back().graphics.endCode = 0;
  // Pattern 2 throws a projectile (pattern 3) from its second frame; the projectile flies until it
  // leaves the view. Pattern 4 opens a catch box (extra box 0, body box slot 9) in front.
  JudraPatternDesc shot;
  shot.number = 2;
  shot.name = "shot";
  shot.lookupName = "shot";
  for (int i = 0; i < 3; ++i) shot.frames.push_back(Frame(4 + i, 6, 1));
  shot.frames[1].effects.push_back(CJudraEffect{1, 3, {40, -100}});
  shot.frames.back().graphics.endCode = 0;
  JudraPatternDesc fireball;
  fireball.number = 3;
  fireball.name = "fireball";
  fireball.lookupName = "fireball";
  JudraFrameDesc flight = Frame(10, 60, 2);
  flight.bodyBoxes = {{-12, -12, 12, 12, 0}};
  flight.attackBoxes = {{-14, -14, 14, 14, 0}};
  flight.hasAttack = true;
  flight.attack = Strike(800);
  flight.state.asaa = 1;
  flight.attack.atgd = 0x7;
  // A hit starts bound effect 1 on the target: dust puffs and a red-blue colour cycle.
  flight.attack.atkk = 1;
  flight.effects.push_back(CJudraEffect{6, 6, {1200, 1200}});
  flight.ifRecords.push_back(CJudraIfRecord{2, {1, 0, 1}});
  fireball.frames.push_back(flight);
  JudraPatternDesc parry;
  parry.number = 4;
  parry.name = "parry";
  parry.lookupName = "parry";
  parry.frames.push_back(Frame(0, 20, 1));
  parry.frames[0].bodyBoxes.resize(10, CJudraBox{});
  parry.frames[0].bodyBoxes[9] = {0, -150, 40, 0, 0};
  parry.frames.back().graphics.endCode = 0;
  // Pattern 5 is the hit spark the move scripts create; pattern 6 reaches for a grab: its middle
  // frame opens a grab box (extra box 0) in front and carries no attack.
  JudraPatternDesc spark;
  spark.number = 5;
  spark.name = "spark";
  spark.lookupName = "spark";
  JudraFrameDesc flash = Frame(10, 12, 2);
  flash.bodyBoxes = {};
  spark.frames.push_back(flash);
  JudraPatternDesc grab;
  grab.number = 6;
  grab.name = "grab";
  grab.lookupName = "grab";
  for (int i = 0; i < 3; ++i) grab.frames.push_back(Frame(4 + i, i == 1 ? 6 : 4, 1));
  grab.frames[1].bodyBoxes.resize(10, CJudraBox{});
  grab.frames[1].bodyBoxes[9] = {10, -130, 60, -40, 0};
  grab.frames.back().graphics.endCode = 0;
  // Patterns 7-12: the hit and guard reactions, walking, crouching, the jump and the win pose (the
  // punch's reach without its hit). The jump may attack: its frame is free in the air.
  const JudraPatternDesc hurt = HeldPattern(7, "hurt", 9, kStanding);
  const JudraPatternDesc guard = HeldPattern(8, "guard", 8, kStanding);
  const JudraPatternDesc walk = FreePattern(9, "walk", {1, 2, 3, 2}, 6, kStanding);
  const JudraPatternDesc crouch = FreePattern(10, "crouch", {7}, 30, kCrouching, 110);
  JudraPatternDesc jump = HeldPattern(11, "jump", 0, kInAir);
  jump.frames[0].state.asmv = 1;
  const JudraPatternDesc win = HeldPattern(12, "win", 5, kStanding);
  // Patterns 13 and 14: the crouching punch (low, guarded only crouching) and the jumping punch
  // (high, guarded only standing), each one hit in its middle frame; the jumping punch holds its
  // last frame until the fighter lands.
  JudraPatternDesc low;
  low.number = 13;
  low.name = low.lookupName = "crouchpunch";
  for (int i = 0; i < 3; ++i) {
    low.frames.push_back(Frame(i == 1 ? 5 : 7, i == 1 ? 6 : 4, 1, 110));
    low.frames.back().state.asss = kCrouching;
  }
  low.frames[1].hasAttack = true;
  low.frames[1].attack = Strike(800);
  low.frames[1].attack.atgd = 0x4;
  low.frames[1].state.asaa = 1;
  low.frames[1].attackBoxes = {{10, -40, 60, -24, 0}};
  low.frames.back().graphics.endCode = 0;
  low.frames.back().graphics.jumpFrame = 10;  // back to crouching
  JudraPatternDesc high;
  high.number = 14;
  high.name = high.lookupName = "jumppunch";
  for (int i = 0; i < 2; ++i) {
    high.frames.push_back(Frame(4 + i, i == 0 ? 4 : 20, 1));
    high.frames.back().state.asss = kInAir;
  }
  high.frames[1].hasAttack = true;
  high.frames[1].attack = Strike(900);
  high.frames[1].attack.atgd = 0x1 | 0x2;
  high.frames[1].state.asaa = 1;
  high.frames[1].attackBoxes = {{0, -80, 50, -40, 0}};
  high.frames.back().graphics.endCode = 2;
  high.frames.back().graphics.jumpFrame = 1;
  // Pattern 15: knocked out, down on the ground (the crouching figure, not free to act).
  const JudraPatternDesc down = HeldPattern(15, "down", 7, kStanding);
  // Pattern 16: knocked into the air (the hurt figure, in the air, not free to act or guard).
  const JudraPatternDesc fall = HeldPattern(16, "fall", 9, kInAir);
  const std::vector<uint8_t> patterns = WriteJudraFile({stand, punch, shot, fireball, parry, spark, grab, hurt, guard, walk,
                                                        crouch, jump, win, low, high, down, fall});
  data.AddLoose("data/sample/sample.dat", patterns);
  // The story's talk character "npc000" is the same figure under its own name.
  data.AddLoose("data/_talk/npc000/npc000.pic", sprites);
  data.AddLoose("data/_talk/npc000/npc000.dat", patterns);
  data.AddLooseText("data/_talk/npc000/npc000.txt",
                    "[System]\r\nProjectName = npc000\r\n"
                    "[DataFile]\r\nFileNum = 1\r\nFile00 = npc000.dat\r\n"
                    "[PicslcFile]\r\nFileNum = 1\r\nFile00 = npc000.pic\r\n");
  data.AddLoose("grpdat/Network/new/avater/ava_sample.dat", patterns);
  data.AddLooseText("grpdat/Network/new/avater/ava_sample.txt",
                    "[System]\r\nProjectName = ava_sample\r\n"
                    "[DataFile]\r\nFileNum = 1\r\nFile00 = ava_sample.dat\r\n"
                    "[PicslcFile]\r\nFileNum = 1\r\nFile00 = ava_sample.pic\r\n");

  // The description under its own name and under the names match preparation builds.
  for (const char* name : {"sample.txt", "sample_0.txt", "sample_9.txt"}) {
    data.AddLooseText(std::string("data/sample/") + name,
                      "[System]\r\nProjectName = sample\r\n"
                      "[DataFile]\r\nFileNum = 1\r\nFile00 = sample.dat\r\n"
                      "[PicslcFile]\r\nFileNum = 1\r\nFile00 = sample.pic\r\n");
  }
}
