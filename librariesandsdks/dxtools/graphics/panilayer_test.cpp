/*
 * Checks pattern drawing by building small files in memory, drawing them into a private draw list
 * and reading back the queued primitives. Most PaniLayer tests cover order, blending, visibility
 * and hooks through the layer functions; the PaniShape tests cover the shape kinds, the colour,
 * angle and texture helpers and the projection, some by stepping a shape object quad by quad.
 * Primitives come back in drawing order, the reverse of queueing within a layer, so index 0 is the
 * command queued last. A pattern keeps its order after the first draw, so tests set up their
 * placements before drawing.
 */
#include "librariesandsdks/dxtools/graphics/panilayer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/formats/panifile.h"
#include "librariesandsdks/dxtools/graphics/panimath.h"
#include "librariesandsdks/dxtools/graphics/panishape.h"

namespace {

// A file built in memory: one page, parts and shapes as a test needs them.
struct Fixture {
  CPaniFileData file;
  CDrawList list;

  Fixture() {
    file.pages.push_back(std::make_unique<CPaniTexPage>());
    // Added before a test's own shapes, so that index 0, the default in AddPart, is already taken
    // when AddShape returns its first index.
    file.AddDefaultShape();
    InitDrawList(&list, 8, 64);
  }
  ~Fixture() { ReleaseDrawList(&list); }

  // The centre is half the size in whole pixels, so a 16-pixel part placed at x = 200 starts at
  // 192. The id goes through the file's maps and need not equal the part's index in the parts
  // list.
  void AddPart(int32_t id, int32_t u, int32_t v, int32_t w, int32_t h, int32_t shape = 0) {
    auto p = std::make_unique<CPaniPart>();
    p->u = u, p->v = v, p->width = w, p->height = h;
    p->centreX = w / 2, p->centreY = h / 2;
    p->sizeX = w, p->sizeY = h;
    file.PutPart(id, std::move(p));
    file.shapeMap[size_t(id)] = shape;
  }
  // Words past the given ones keep the defaults of CPaniShape. The result is the index to pass to
  // AddPart.
  int32_t AddShape(std::initializer_list<int32_t> words) {
    auto s = std::make_unique<CPaniShape>();
    std::copy(words.begin(), words.end(), s->words.begin());
    file.shapes.push_back(std::move(s));
    file.shapeNames.emplace_back();
    return int32_t(file.shapes.size()) - 1;
  }
  // Creates the pattern on first use and replaces a placement already in the slot, which ends the
  // life of a reference returned for it earlier.
  CPaniPlacement& Place(int32_t pattern, int slot, int32_t part, int32_t priority = 0) {
    if (!file.patterns[size_t(pattern)]) file.patterns[size_t(pattern)] = std::make_unique<CPaniPattern>();
    auto& pl = file.patterns[size_t(pattern)]->placements[size_t(slot)];
    pl = std::make_unique<CPaniPlacement>();
    pl->partId = part;
    pl->priority = priority;
    return *pl;
  }
  // The ratio is the share of the next pattern and is stored inverted: 0.25 gives an inverseRatio
  // of 0.75. The request points into this fixture, so it must not outlive it.
  CPaniDrawRequest Request(int32_t pattern, int32_t next = -1, float ratio = 1.0f) {
    CPaniDrawRequest r;
    r.drawList = &list;
    r.priority = 3;
    r.colour = 0xFFFFFFFF;
    r.patternIndex = pattern;
    r.nextPatternIndex = next;
    r.inverseRatio = 1.0f - ratio;
    r.fileData = &file;
    return r;
  }
  std::vector<const DRAW_PRIM*> Drawn() { return CollectDrawPrims(&list); }
};

// Priorities 5, 1, 5 in slots 0 to 2 give the order 1, 0, 2; slot 3 names a missing part and is
// dropped.
TEST(PaniLayer, DrawOrderIsByPriorityAndComputedOnce) {
  Fixture f;
  f.AddPart(0, 0, 0, 16, 16);
  for (int slot = 0; slot < 3; ++slot) f.Place(0, slot, 0, slot == 1 ? 1 : 5).x = 100 * slot;
  f.Place(0, 3, 42);  // no such part
  f.file.parts[0]->page = 0;
  auto req = f.Request(0);
  EXPECT_EQ(GetPaniDrawOrder(req), 3);
  const CPaniPattern& p = *f.file.patterns[0];
  EXPECT_EQ(p.order[0], 1);
  EXPECT_EQ(p.order[1], 0);
  EXPECT_EQ(p.order[2], 2);
  // A fresh sort would now give 0, 2, 1, so an unchanged first entry proves that the kept order
  // was used.
  f.file.patterns[0]->placements[1]->priority = 9;
  EXPECT_EQ(GetPaniDrawOrder(req), 3);
  EXPECT_EQ(p.order[0], 1);  // kept, not computed again

  DrawPaniLayerScreen(req);
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  // Within a layer the command queued last is drawn first.
  EXPECT_NEAR(drawn[0]->screen[0].x, 200 - 8, 0.01);
  EXPECT_NEAR(drawn[1]->screen[0].x, 0 - 8, 0.01);
  EXPECT_NEAR(drawn[2]->screen[0].x, 100 - 8, 0.01);
}

// Even slots have priority 0 and odd slots 1, so the list must read 0, 2, ... 78, then 1, 3, ...
// 79. Eighty entries matter because sort routines often handle short ranges by insertion, which
// would hide an unstable sort. Filling from slot 79 down shows that creation order plays no part.
TEST(PaniLayer, EqualPrioritiesKeepSlotOrderPastThirtyTwo) {
  Fixture f;
  f.AddPart(0, 0, 0, 4, 4);
  for (int slot = 79; slot >= 0; --slot) f.Place(0, slot, 0, slot % 2);
  std::pair<int32_t, int32_t> list[80];
  ASSERT_EQ(CollectPaniDrawOrder(f.Request(0), list), 80);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(list[i].first, 2 * i);
    EXPECT_EQ(list[40 + i].first, 2 * i + 1);
  }
}

TEST(PaniLayer, PlacementsWithoutPartOrPageAreLeftOut) {
  Fixture f;
  f.AddPart(0, 0, 0, 8, 8);
  f.AddPart(1, 0, 0, 8, 8);
  // Goes through partMap because the parts list is indexed by storage position, not by id.
  f.file.parts[size_t(f.file.partMap[1])]->page = 4;  // no page 4
  f.Place(0, 0, 0);
  f.Place(0, 1, 1);
  f.Place(0, 2, 7);
  EXPECT_EQ(GetPaniDrawOrder(f.Request(0)), 1);
  EXPECT_EQ(f.file.patterns[0]->order[0], 0);
  EXPECT_EQ(GetPaniDrawOrder(f.Request(1)), 0);  // an empty pattern slot
}

// Zoom 2 doubles the 256-pixel width about the centre, so x runs from 144 to 656, while y keeps
// its 64 pixels from 268 to 332. The white request colour leaves the placement's diffuse
// unchanged, and the two add colours sum to 0x111111. Corners come as top left, top right, bottom
// left, bottom right.
TEST(PaniLayer, TexturedQuadGeometryAndCoordinates) {
  Fixture f;
  f.AddPart(0, 0, 0, 256, 64);
  CPaniPlacement& pl = f.Place(0, 0, 0);
  pl.x = 400;
  pl.y = 300;
  pl.zoomX = 2.0f;
  pl.colour = 0x80FF0000;
  pl.addColour = 0x00101010;
  auto req = f.Request(0);
  req.addColour = 0x00010101;
  DrawPaniLayerScreen(req);
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  const SCREEN_VERTEX* v = drawn[0]->screen;
  const float want[4][2] = {{400 - 256, 300 - 32}, {400 + 256, 300 - 32}, {400 - 256, 300 + 32}, {400 + 256, 300 + 32}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].x, want[i][0], 0.05) << i;
    EXPECT_NEAR(v[i].y, want[i][1], 0.05) << i;
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_EQ(v[i].diffuse, 0x80FF0000u);
    EXPECT_EQ(v[i].specular, 0x00111111u);
  }
  EXPECT_FLOAT_EQ(v[0].u, SpriteUvNudges.left);
  EXPECT_FLOAT_EQ(v[1].u, 1.0f + SpriteUvNudges.right);
  EXPECT_FLOAT_EQ(v[2].v, 0.25f + SpriteUvNudges.bottom);
}

TEST(PaniLayer, NextPatternBlendsPositionZoomAndColour) {
  Fixture f;
  f.AddPart(0, 0, 0, 10, 10);
  CPaniPlacement& a = f.Place(0, 0, 0);
  a.x = 100;
  a.colour = 0xFF000000;
  CPaniPlacement& b = f.Place(1, 0, 0);
  b.x = 200;
  b.zoomX = 3.0f;
  b.colour = 0xFFFFFFFF;
  DrawPaniLayerScreen(f.Request(0, 1, 0.5f));
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  // Half-way, x is 150 and zoom 2, so the half width of 5 becomes 10 and the left edge is 140.
  EXPECT_NEAR(drawn[0]->screen[0].x, 150 - 5 * 2, 0.05);
  // 127.5 is cut to 127, hence 7F rather than 80.
  EXPECT_EQ(drawn[0]->screen[0].diffuse, 0xFF7F7F7Fu);

  // Empties the list first; otherwise the blended quad would be counted again below.
  ResetDrawList(&f.list);
  DrawPaniLayerScreen(f.Request(0, -1));  // no next pattern: own values
  ASSERT_EQ(f.Drawn().size(), 1u);
  EXPECT_NEAR(f.Drawn()[0]->screen[0].x, 95, 0.05);
}

// With a next placement the blended zoom decides: 0 towards 1 gives 0.5 and draws, while 0 towards
// 0 stays flat and queues nothing.
TEST(PaniLayer, ZoomZeroDrawsOnlyWithANextPlacementThatIsNotZero) {
  struct {
    float zoom, nextZoom;
    bool withNext;
    size_t quads;
  } cases[] = {{0.0f, 1.0f, false, 0}, {0.0f, 1.0f, true, 1}, {0.0f, 0.0f, true, 0}, {1.0f, 0.0f, true, 1}};
  for (auto& c : cases) {
    Fixture f;
    f.AddPart(0, 0, 0, 10, 10);
    f.Place(0, 0, 0).zoomX = c.zoom;
    f.Place(1, 0, 0).zoomX = c.nextZoom;
    DrawPaniLayerScreen(f.Request(0, c.withNext ? 1 : -1, 0.5f));
    EXPECT_EQ(f.Drawn().size(), c.quads) << c.zoom << " " << c.nextZoom << " " << c.withNext;
  }
}

TEST(PaniLayer, PartAreasShowInvisibleParts) {
  Fixture f;
  f.AddPart(0, 0, 0, 10, 10);
  f.Place(0, 0, 0).colour = 0x00FFFFFF;
  auto req = f.Request(0);
  DrawPaniLayerScreen(req);
  EXPECT_TRUE(f.Drawn().empty());
  // The first draw queued nothing, so the two primitives expected below both come from this one:
  // the area and the part itself, despite its zero alpha.
  req.partAreaFlags = 1;
  DrawPaniLayerScreen(req);
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->screen[0].diffuse, 0x400000FFu);  // the area, queued last, drawn first
  EXPECT_EQ(drawn[0]->texture, nullptr);
}

// The first request stops at the alpha test in DrawPaniLayerWorld. In the second, the 10 x 10 part
// keeps corners at -5 and 5 in its own space, because the world path leaves the transform to the
// technique.
TEST(PaniLayer, WorldPathWithInvisibleColourQueuesNothing) {
  Fixture f;
  f.AddPart(0, 0, 0, 10, 10);
  f.Place(0, 0, 0);
  auto req = f.Request(0);
  req.colour = 0x00FFFFFF;
  DrawPaniLayerWorld(req);
  EXPECT_TRUE(f.Drawn().empty());

  // Visible: the world quad with untransformed corners, then the technique's empty rectangle.
  req.colour = 0xFFFFFFFF;
  DrawPaniLayerWorld(req);
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->kind, DPK_SCREEN_QUAD);
  EXPECT_EQ(drawn[1]->kind, DPK_WORLD_QUAD);
  EXPECT_EQ(drawn[1]->world[0].x, -5.0f);
  EXPECT_EQ(drawn[1]->world[3].y, 5.0f);
  EXPECT_EQ(GetDrawEffectTagIndex(), 0);
}

TEST(PaniLayer, BlendByteThreeCallsTheRenderHooks) {
  // Static because a hook is a plain function pointer, and only a lambda without captures converts
  // to one. Cleared in case the test runs more than once in a process.
  static std::vector<std::pair<int, intptr_t>> calls;
  calls.clear();
  // Hook 0 receives the address of an int32_t as its value, whereas hook 1 receives a plain 0.
  SetPaniRenderHook([](intptr_t v) { calls.push_back({0, *reinterpret_cast<int32_t*>(v)}); return 1; }, 0);
  SetPaniRenderHook([](intptr_t v) { calls.push_back({1, v}); return 1; }, 1);
  Fixture f;
  f.AddPart(0, 0, 0, 10, 10);
  f.Place(0, 0, 0).blend = 3;
  f.Place(0, 1, 0).blend = 1;
  DrawPaniLayerScreen(f.Request(0));
  EXPECT_EQ(calls, (std::vector<std::pair<int, intptr_t>>{{0, 3}, {1, 0}}));
  EXPECT_EQ(f.Drawn().size(), 2u);
  EXPECT_EQ(f.Drawn()[0]->blend, 2);  // the additive placement, queued last
  EXPECT_EQ(f.Drawn()[1]->blend, 1);
  // The additive placement was the last one handled, so a mode of 1 shows that the part states
  // were reset after it.
  EXPECT_EQ(GetDrawBlendMode(), 1);
  // The hook table outlives the test; hooks left in it would be called by later draws of blend 3
  // parts.
  SetPaniRenderHook(nullptr, 0);
  SetPaniRenderHook(nullptr, 1);
}

// ---------------------------------------------------------------------------------------------
// Shapes

TEST(PaniShape, RingOfFourSegmentsIsASquareBand) {
  Fixture f;
  int32_t ring = f.AddShape({3, 0, 0, 100, 0, 4, 10000, 0, 0});
  f.AddPart(0, 0, 0, 64, 128, ring);
  f.Place(0, 0, 0).x = 640;
  DrawPaniLayerScreen(f.Request(0));
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  // Queued in segment order, drawn in reverse: the last drawn is the first segment.
  const DRAW_PRIM* first = drawn[3];
  const DRAW_PRIM* last = drawn[0];
  EXPECT_NEAR(first->screen[0].x, 640, 0.5);
  EXPECT_NEAR(first->screen[0].y, -100, 0.5);
  EXPECT_NEAR(first->screen[2].x, 640 + 100, 0.5);  // a quarter turn on
  EXPECT_NEAR(first->screen[2].y, 0, 0.5);
  EXPECT_EQ(last->screen[2].x, first->screen[0].x);  // the fourth ends at the start point
  EXPECT_NEAR(last->screen[2].y, first->screen[0].y, 0.5);
  EXPECT_FLOAT_EQ(first->screen[0].v, 0.0f);
  EXPECT_FLOAT_EQ(first->screen[2].v, 0.125f);  // one band of a 128-pixel rectangle in four
  EXPECT_FLOAT_EQ(last->screen[0].v, 0.375f);
  EXPECT_FLOAT_EQ(first->screen[1].u, 0.25f);
}

// Rings and donuts make one quad per segment, while kinds 5 and 6 multiply two counts: 8 x 4 = 32
// and 6 x 3 = 18. Counts of zero or less draw nothing, nor does an unknown kind such as 9. The
// pair 65536 x 65536 is 2^32, too large for a 32-bit product.
TEST(PaniShape, QuadCounts) {
  struct {
    std::initializer_list<int32_t> words;
    size_t quads;
  } cases[] = {
      {{2, 0, 0, 10, 20, 1, 2}, 1},
      {{3, 0, 0, 50, 2, 0, 10000}, 0},
      {{4, 0, 0, 50, 10, 6, 5000}, 6},
      {{5, 0, 0, 50, 8, 4, 10000, 10000}, 32},
      {{5, 0, 0, 50, 0, 4, 10000, 10000}, 0},
      {{5, 0, 0, 50, 65536, 65536, 10000, 10000}, 0},  // a damaged count draws nothing
      {{3, 0, 0, 50, 2, -4, 10000}, 0},
      {{6, 0, 0, 50, 80, 6, 3, 10000}, 18},
      {{9, 0, 0, 50}, 0},
  };
  for (auto& c : cases) {
    Fixture f;
    int32_t s = f.AddShape(c.words);
    f.AddPart(0, 0, 0, 64, 64, s);
    f.Place(0, 0, 0).x = 300;
    DrawPaniLayerScreen(f.Request(0));
    EXPECT_EQ(f.Drawn().size(), c.quads) << *c.words.begin();
  }
}

// Ring and donut still queue eight quads each at radius 0. Dividing by that radius would show up
// as infinity or NaN in the corners.
TEST(PaniShape, RadiusZeroAndShapeIndexPastTheList) {
  Fixture f;
  int32_t ring = f.AddShape({3, 0, 0, 0, 2, 8, 10000, 4, 3});
  int32_t donut = f.AddShape({4, 0, 0, 0, 0, 8, 10000, 0, 5});
  f.AddPart(0, 0, 0, 64, 64, ring);
  f.AddPart(1, 0, 0, 64, 64, donut);
  f.AddPart(2, 0, 0, 64, 64, 99);
  f.Place(0, 0, 0).x = 10;
  f.Place(0, 1, 1).x = 10;
  f.Place(0, 2, 2).x = 10;
  DrawPaniLayerScreen(f.Request(0));
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 16u);  // the part with no shape record draws nothing
  for (const DRAW_PRIM* p : drawn)
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isfinite(p->screen[i].x));
      EXPECT_TRUE(std::isfinite(p->screen[i].y));
    }
}

// Only the size words blend: 10 towards 30 gives 20 and 20 towards 40 gives 30. The offset stays
// at the first shape's 5 and 6, so the far corner lies at (25, 36) and the next shape's 99s have
// no effect.
TEST(PaniShape, RectangleCornersFollowTheNextShape) {
  Fixture f;
  int32_t a = f.AddShape({2, 0, 0, 10, 20, 5, 6});
  int32_t b = f.AddShape({2, 0, 0, 30, 40, 99, 99});
  f.AddPart(0, 0, 0, 64, 64, a);
  f.AddPart(1, 0, 0, 64, 64, b);
  f.Place(0, 0, 0);
  f.Place(1, 0, 1);
  DrawPaniLayerScreen(f.Request(0, 1, 0.5f));
  auto drawn = f.Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NEAR(drawn[0]->screen[0].x, 5, 0.01);   // position words are not blended
  EXPECT_NEAR(drawn[0]->screen[3].x, 5 + 20, 0.01);  // width 10 -> 30 half-way
  EXPECT_NEAR(drawn[0]->screen[3].y, 6 + 30, 0.01);
}

TEST(PaniShape, ColourTurnAndTextureHelpers) {
  CPaniPlacement black, white;
  black.colour = 0xFF000000;
  white.colour = 0xFFFFFFFF;
  // The weight belongs to the first placement: 1 returns its colour, 0 the next one's, and without
  // a next placement it keeps its own.
  EXPECT_EQ(LerpPaniColour(&black, &white, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(LerpPaniColour(&black, &white, 1.0f), 0xFF000000u);
  EXPECT_EQ(LerpPaniColour(&black, &white, 0.0f), 0xFFFFFFFFu);
  EXPECT_EQ(LerpPaniColour(&black, nullptr, 0.5f), 0xFF000000u);

  struct {
    uint32_t own, request, out;
    uint8_t blend;
  } adds[] = {{0x00200000, 0x00F00000, 0x00FF0000, 0},
              {0x00100000, 0x00100000, 0x00100000, 0},
              {0x00000000, 0x00500000, 0x00000000, 1},
              {0x7F000000, 0x00010203, 0x7F010203, 0}};
  for (auto& c : adds) {
    CPaniPlacement pl;
    pl.addColour = c.own;
    pl.blend = c.blend;
    CPaniDrawRequest req;
    req.addColour = c.request;
    CPaniPartDraw d;
    d.request = &req;
    d.placement = &pl;
    ComputePaniAddColour(d);
    EXPECT_EQ(d.addColour, c.out) << std::hex << c.own;
  }

  // Takes the short way round: from 0.9 to 0.1 is 0.2 forward through the full turn, so half-way
  // is 1.0, which wraps to 0.
  EXPECT_NEAR(LerpPaniTurn(0.9f, 0.1f, 0.5f), 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(LerpPaniTurn(0.2f, 0.4f, 0.5f), 0.3f);
  EXPECT_FLOAT_EQ(LerpPaniTurn(0.2f, 0.4f, 0.0f), 0.4f);
  EXPECT_FLOAT_EQ(LerpPaniTurn(0.2f, 0.4f, 1.0f), 0.2f);
  EXPECT_FLOAT_EQ(LerpPaniTurn(1.25f, 1.75f, 0.5f), 0.5f);  // whole turns dropped
  EXPECT_FLOAT_EQ(LerpPaniTurn(-1.25f, -1.5f, 0.5f), -0.375f);
  // At this size, subtracting 1 leaves a float unchanged, so dropping whole turns one at a time
  // would never finish.
  EXPECT_LT(std::fabs(LerpPaniTurn(3e20f, -5e20f, 0.5f)), 1.0f);  // a damaged angle: no endless loop
  EXPECT_FLOAT_EQ(PaniBlendEase(4, 0.25f), 0.125f);
  EXPECT_FLOAT_EQ(PaniBlendEase(3, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(PaniBlendEase(0, 0.5f), 1.0f);
  EXPECT_EQ(ModulateColor(0xFF804020, 0xFFFFFFFF), 0xFF804020u);
  // Channels multiply as fractions of 255: 0x80 by 0x80 gives 0x40, and a full channel takes the
  // other value.
  EXPECT_EQ(ModulateColor(0xFF804020, 0x80808080), 0x80402010u);

  CPaniPart part;
  part.u = 10, part.v = 4, part.width = 20, part.height = 8;
  struct {
    uint8_t flip;
    int32_t u, v, w, h;
  } flips[] = {{0, 10, 4, 20, 8}, {1, 29, 4, -20, 8}, {2, 10, 11, 20, -8}, {3, 29, 11, -20, -8}};
  for (auto& c : flips) {
    CPaniPlacement pl;
    pl.flip = c.flip;
    CPaniPartDraw d;
    d.placement = &pl;
    d.part = &part;
    int32_t u, v, w, h;
    GetPaniPartUV(d, u, v, w, h);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

// Screen coordinates survive the perspective step at z = 0, which lets flat parts be placed in
// pixels. The eye is on the negative z side, so z = -50 is nearer.
TEST(PaniShape, ProjectionKeepsPointsOfDepthZero) {
  const D3DXMATRIX& m = GetPaniShapeProjection();
  D3DXVECTOR4 p = pani::Transform(m, 123, -45, 0);
  EXPECT_NEAR(p.x / p.w, 123, 1e-3);
  EXPECT_NEAR(p.y / p.w, -45, 1e-3);
  D3DXVECTOR4 q = pani::Transform(m, 100, 0, -50);  // nearer the eye: larger
  EXPECT_GT(q.x / q.w, 100);
}

}  // namespace

namespace {

// The tolerance absorbs float error, since sines and cosines of quarter turns do not come out
// exactly 0 or 1.
void ExpectPoint(const D3DXVECTOR3& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
  EXPECT_NEAR(p.z, z, 1e-3);
}

// Four segments by two rows make eight quads on a radius of 10. One row spans a quarter turn, from
// the pole at z = -10 to the equator. A segment is 16 of the 64 texels wide, 0.0625 of a 256-texel
// page.
TEST(PaniShape, SphereRowsRunFromPoleToPole) {
  CPaniShape s;
  s.words = {5, 0, 0, 10, 4, 2, 10000, 10000};
  CPAniPrimRender_Sphere sphere(s);
  sphere.Setup(0, 0, 64, 64, nullptr, 0);
  ASSERT_EQ(sphere.GetQuadCount(), 8);
  D3DXVECTOR3 p;
  sphere.BeginQuad(0);
  sphere.GetCorner0(p);
  ExpectPoint(p, 0, 0, -10);
  sphere.GetCorner2(p);
  ExpectPoint(p, 0, 10, 0);
  sphere.GetCorner3(p);
  ExpectPoint(p, 10, 0, 0);  // a quarter turn round Z
  EXPECT_FLOAT_EQ(sphere.GetUSize(), 0.0625f);
  // Steps quad by quad to number 4, the first of the second row, where u starts again at 0 and v
  // has moved down 32 texels, to 0.125.
  for (int i = 0; i < 4; ++i) sphere.EndQuad(), sphere.BeginQuad(i + 1);
  sphere.GetCorner2(p);
  ExpectPoint(p, 0, 0, 10);  // the second row ends at the other pole
  EXPECT_FLOAT_EQ(sphere.GetU(), 0.0f);
  EXPECT_FLOAT_EQ(sphere.GetV(), 0.125f);
}

// Base radius 100 and height 50 are climbed in two rows. After the first, the radius is down to 50
// and z is up to 25; the second closes at the tip, radius 0 and z = 50. Corners 0 and 1 lie on the
// lower edge, a quarter turn apart.
TEST(PaniShape, ConeClimbsFromItsBaseToTheTip) {
  CPaniShape s;
  s.words = {6, 0, 0, 100, 50, 4, 2, 10000};
  CPAniPrimRender_Corn cone(s);
  cone.Setup(0, 0, 64, 64, nullptr, 0);
  ASSERT_EQ(cone.GetQuadCount(), 8);
  D3DXVECTOR3 p;
  cone.BeginQuad(0);
  cone.GetCorner0(p);
  ExpectPoint(p, 0, -100, 0);
  cone.GetCorner1(p);
  ExpectPoint(p, -100, 0, 0);
  cone.GetCorner2(p);
  ExpectPoint(p, 0, -50, 25);
  for (int i = 0; i < 4; ++i) cone.EndQuad(), cone.BeginQuad(i + 1);
  cone.GetCorner2(p);
  ExpectPoint(p, 0, 0, 50);
}

// The band of 30 lies inside the radius of 100, so its inner edge is at 70. Corners 0 and 1 go
// from inner to outer edge at the start angle, and 2 and 3 repeat that a quarter turn on.
TEST(PaniShape, DonutBandRunsFromInnerToOuterEdge) {
  CPaniShape s;
  s.words = {4, 0, 0, 100, 30, 4, 10000, 0, 0};
  CPAniPrimRender_Donuts donut(s);
  donut.Setup(0, 0, 64, 64, nullptr, 0);
  ASSERT_EQ(donut.GetQuadCount(), 4);
  D3DXVECTOR3 p;
  donut.BeginQuad(0);
  donut.GetCorner0(p);
  ExpectPoint(p, 0, -70, 0);
  donut.GetCorner1(p);
  ExpectPoint(p, 0, -100, 0);
  donut.GetCorner2(p);
  ExpectPoint(p, 70, 0, 0);
  donut.GetCorner3(p);
  ExpectPoint(p, 100, 0, 0);
}

}  // namespace
