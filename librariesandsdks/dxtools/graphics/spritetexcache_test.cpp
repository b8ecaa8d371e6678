#include "librariesandsdks/dxtools/graphics/spritetexcache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"

namespace {

constexpr int MiB = 1 << 20;

// Fake textures: handles with no device texture, their sizes kept aside.
std::map<const D3DTEX_ST*, std::pair<int, int>>& FakeSizes() {
  static std::map<const D3DTEX_ST*, std::pair<int, int>> sizes;
  return sizes;
}
int Released = 0;

class SpriteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSpriteTextureHooks hooks;
    hooks.create = [](const CSpriteSurface& image) {
      auto* t = new D3DTEX_ST{};
      FakeSizes()[t] = {image.width, image.height};
      return t;
    };
    hooks.release = [](D3DTEX_ST* t) {
      if (!t) return;
      ++Released;
      FakeSizes().erase(t);
      delete t;
    };
    hooks.allocatedWidth = [](const D3DTEX_ST* t) { return FakeSizes().at(t).first; };
    hooks.allocatedHeight = [](const D3DTEX_ST* t) { return FakeSizes().at(t).second; };
    SetSpriteTextureHooks(hooks);
    DisableSpriteTextureCache();
    Released = 0;
  }
  void TearDown() override {
    DisableSpriteTextureCache();
    SetSpriteTextureHooks({});
  }
  static void Add(int key, int bytes, int age, bool pinned = false) {
    CSpriteTextureCacheEntry e;
    e.key = key;
    e.age = age;
    (pinned ? e.pinnedBytes : e.trimmableBytes) = bytes;
    AddSpriteTextureCache(e);
  }
  ScopedSpriteFormats formats_{true, false};
  static std::vector<int> Keys() {
    std::vector<int> keys;
    for (int i = 0; i < GetSpriteTextureCacheCount(); ++i) keys.push_back(GetSpriteTextureCacheEntry(i)->key);
    return keys;
  }
};

TEST_F(SpriteCacheTest, TrimsOldestFirstDownToTheTarget) {
  EnableSpriteTextureCache();
  const int ages[] = {25, 5, 21, 0, 19, 30, 2};
  for (int i = 0; i < 7; ++i) Add(i, 4 * MiB, ages[i]);
  Add(99, 64, 0, true);  // pinned: counted apart, never trimmed
  EXPECT_EQ(GetSpriteTextureCacheTrimmableBytes(), 28 * MiB);
  // The eighth 4 MiB entry lifts the total to the budget: entries aged 20 or more go in list
  // order until the total is below the target (the one aged 30 is not reached).
  Add(7, 4 * MiB, 0);
  EXPECT_EQ(Keys(), (std::vector<int>{1, 3, 4, 5, 6, 99, 7}));
  EXPECT_EQ(GetSpriteTextureCacheTrimmableBytes(), 24 * MiB);
  EXPECT_EQ(GetSpriteTextureCachePinnedBytes(), 64);

  // An entry that alone fills the budget: every age down to 0 is tried, the pinned one stays.
  Add(8, 40 * MiB, 0);
  EXPECT_EQ(Keys(), (std::vector<int>{99}));
  EXPECT_EQ(GetSpriteTextureCacheTrimmableBytes(), 0);
}

TEST_F(SpriteCacheTest, AgingRemovesUnusedEntries) {
  EnableSpriteTextureCache();
  Add(3, 100, 0);
  Add(1, 100, 0);
  Add(2, 100, 0, true);
  for (int frame = 1; frame < kSpriteCacheMaxAge; ++frame) {
    AgeSpriteTextureCache();
    FindSpriteTextureCache(1);  // drawn every frame
  }
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3}));  // sorted by key at the first aging
  EXPECT_EQ(GetSpriteTextureCacheEntry(2)->age, 299);
  AgeSpriteTextureCache();  // the 300th aging
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));

  // While aging is paused, ages stay, and an entry already at 300 goes at the next aging.
  Add(4, 100, 310);
  Add(5, 100, 7);
  PauseSpriteTextureCacheAging();
  AgeSpriteTextureCache();
  ResumeSpriteTextureCacheAging();
  EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(GetSpriteTextureCacheEntry(2)->age, 7);
  EXPECT_EQ(GetSpriteTextureCacheEntry(1)->age, 0);  // pinned entries never age
}

// A one-image container: image 4 is 20 x 10 at the origin, its one chunk a whole 32 x 32 tile.
std::unique_ptr<CSlicedSpriteSet> SmallSet() {
  HandContainer c(0, 32);
  std::vector<uint8_t> pixels(32 * 32);
  for (int i = 0; i < 32 * 32; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + (i % 32) + 2 * (i / 32));
  c.Image(4, 0, 8, 128, 224, 147, 233, {}, {{128, 224, 32, 32, 32, 0, 0, 0}}, pixels);
  auto set = LoadHandSpriteSet(c);
  return set;
}

TEST_F(SpriteCacheTest, ComposedImagesAreClippedToTheirBox) {
  auto set = SmallSet();
  ASSERT_NE(set, nullptr);
  auto image = ComposeSpriteImage(set.get(), 4);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->format, D3DFMT_A8);
  EXPECT_EQ(image->width, 20);
  EXPECT_EQ(image->height, 10);
  EXPECT_EQ(image->Row(0)[0], 1);
  EXPECT_EQ(image->Row(9)[19], 1 + 19 + 18);
  EXPECT_EQ(ComposeSpriteImage(set.get(), 5), nullptr);
}

TEST_F(SpriteCacheTest, BuildsOncePerKey) {
  auto set = SmallSet();
  // Disabled: a new texture every time, nothing kept.
  D3DTEX_ST* a = BuildSpriteImageTexture(set.get(), 4, 0x104, 0);
  D3DTEX_ST* b = BuildSpriteImageTexture(set.get(), 4, 0x104, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(GetSpriteTextureCacheFirst(), nullptr);
  FakeSizes().erase(a);
  FakeSizes().erase(b);
  delete a;
  delete b;

  EnableSpriteTextureCache();
  EXPECT_EQ(BuildSpriteImageTexture(set.get(), 5, 5, 0), nullptr);  // unmapped: nothing added
  EXPECT_EQ(GetSpriteTextureCacheCount(), 0);
  D3DTEX_ST* first = BuildSpriteImageTexture(set.get(), 4, 0x104, 0);
  ASSERT_NE(first, nullptr);
  AgeSpriteTextureCache();
  EXPECT_EQ(GetSpriteTextureCacheFirst()->age, 1);
  EXPECT_EQ(BuildSpriteImageTexture(set.get(), 4, 0x104, 0), first);
  EXPECT_EQ(GetSpriteTextureCacheFirst()->age, 0);
  EXPECT_EQ(GetSpriteTextureCacheCount(), 1);
  EXPECT_EQ(GetSpriteTextureCacheTrimmableBytes(), 20 * 10);  // palettised: one byte a texel
  EXPECT_STREQ(GetSpriteTextureCacheFirst()->name, "img");
  BuildSpriteImageTexture(set.get(), 4, 0x204, 1);             // another key, pinned
  EXPECT_EQ(GetSpriteTextureCachePinnedBytes(), 20 * 10);
  ClearSpriteTextureCache();
  EXPECT_EQ(Released, 2);
  EXPECT_EQ(GetSpriteTextureCacheTrimmableBytes() + GetSpriteTextureCachePinnedBytes(), 0);
}

// Two characters' containers both hold an image 4, and their drawings give the same key: each
// set gets its own texture and finds it again, so one fighter is never drawn with the other's
// picture.
TEST_F(SpriteCacheTest, TheSameKeyKeepsTwoSetsImagesApart) {
  auto first = SmallSet();
  auto second = SmallSet();
  ASSERT_NE(first->serial, second->serial);
  EnableSpriteTextureCache();
  D3DTEX_ST* a = BuildSpriteImageTexture(first.get(), 4, 4, 0);
  D3DTEX_ST* b = BuildSpriteImageTexture(second.get(), 4, 4, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(BuildSpriteImageTexture(first.get(), 4, 4, 0), a);
  EXPECT_EQ(BuildSpriteImageTexture(second.get(), 4, 4, 0), b);
  EXPECT_EQ(GetSpriteTextureCacheCount(), 2);
  // A set loaded again is a new set: the old set's texture is not handed to it.
  second.reset();
  auto again = SmallSet();
  EXPECT_NE(BuildSpriteImageTexture(again.get(), 4, 4, 0), b);
}

// A texture that alone fills the budget is still handed out alive: the trim after adding it
// removes everything else instead of the texture the build returns.
TEST_F(SpriteCacheTest, TheBuiltTextureSurvivesItsOwnTrim) {
  auto set = SmallSet();
  EnableSpriteTextureCache();
  Add(1, 4 * MiB, 0);
  CSpriteTextureHooks hooks;
  hooks.create = [](const CSpriteSurface&) {
    auto* t = new D3DTEX_ST{};
    FakeSizes()[t] = {8192, 8192};  // 64 MiB of palette indices
    return t;
  };
  hooks.release = [](D3DTEX_ST* t) {
    if (!t) return;
    ++Released;
    FakeSizes().erase(t);
    delete t;
  };
  hooks.allocatedWidth = [](const D3DTEX_ST* t) { return FakeSizes().at(t).first; };
  hooks.allocatedHeight = [](const D3DTEX_ST* t) { return FakeSizes().at(t).second; };
  SetSpriteTextureHooks(hooks);
  D3DTEX_ST* big = BuildSpriteImageTexture(set.get(), 4, 7, 0);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Released, 0);
  ASSERT_EQ(GetSpriteTextureCacheCount(), 1);
  EXPECT_EQ(GetSpriteTextureCacheFirst()->texture, big);
  EXPECT_EQ(FakeSizes().count(big), 1u);  // not released
}

}  // namespace
