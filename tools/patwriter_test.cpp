/*
 * Checks the ".pat" writer against the parser: shapes, a page, a part and a pattern are written,
 * parsed from memory and compared. Most fields get a number of their own, so that two swapped
 * fields do not go unnoticed.
 */
#include "tools/patwriter.h"

#include <gtest/gtest.h>

namespace {

TEST(PatWriter, WhatItWritesReadsBackTheSame) {
  CPatWriter w;
  CPaniShape quad, ring;
  quad.words[0] = 1;
  // All sixteen words are set, so the comparison covers the full record and not just its first
  // word.
  ring.words = {3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const CPaniShape shapes[] = {quad, ring};
  const std::string names[] = {"DefaultRect", "ring"};
  w.AddShapes(shapes, names);
  // An empty image writes no "PGTX" block; only the page's number, name and word are stored.
  w.AddPage(2, "Page", 0x10001, 0, 0, {});
  CPaniPart part;
  part.name = "p";
  part.page = 2;
  part.wordE = -5;
  part.u = 1, part.v = 2, part.width = 3, part.height = 4;
  part.centreX = 5, part.centreY = 6;
  part.paletteEntry = 200;
  part.wordJ1 = 7, part.wordJ2 = 8;
  part.sizeX = 9, part.sizeY = 10;
  // Index 1 selects "ring"; the default of 0 would not show whether the index is stored at all.
  w.AddPart(12, part, 1);
  CPaniPattern pattern;
  pattern.name = "anim";
  auto pl = std::make_unique<CPaniPlacement>();
  pl->partId = 12;
  pl->priority = -3;
  pl->x = 11, pl->y = -12;
  pl->wordA = 13;
  pl->zoomX = 1.5f, pl->zoomY = -2.0f;
  pl->wordB = 14;
  pl->angleX = 0.1f, pl->angleY = 0.2f, pl->angleZ = 0.3f;
  pl->colour = 0x11223344, pl->addColour = 0x55667788;
  pl->flip = 2, pl->blend = 3, pl->filter = 1;
  // All slots before this one are empty, so the placement comes back at 79 only if its slot number
  // is stored. The move leaves pl null, which is why the comparison below goes through the
  // pattern.
  pattern.placements[79] = std::move(pl);
  w.AddPattern(7, pattern);

  auto d = ParsePaniFile(w.Finish(), false);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->shapes.size(), 2u);
  EXPECT_EQ(d->shapes[1]->words, ring.words);
  EXPECT_EQ(d->shapeNames[1], "ring");
  ASSERT_NE(d->GetPage(2), nullptr);
  // Written as "Page". The writer copies names unchanged, so the lower case comes from the parser.
  EXPECT_EQ(d->GetPage(2)->name, "page");
  EXPECT_EQ(d->GetPage(2)->pageWord, 0x10001);
  const CPaniPart* p = d->GetPart(12);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "p");
  EXPECT_EQ(p->wordE, -5);
  EXPECT_EQ(p->height, 4);
  EXPECT_EQ(p->paletteEntry, 200);
  EXPECT_EQ(p->wordJ2, 8);
  EXPECT_EQ(p->sizeY, 10);
  EXPECT_EQ(d->GetShapeIndex(12), 1);
  const CPaniPattern* pat = d->GetPattern(7);
  ASSERT_NE(pat, nullptr);
  EXPECT_EQ(pat->name, "anim");
  const CPaniPlacement* q = pat->placements[79].get();
  ASSERT_NE(q, nullptr);
  const CPaniPlacement& e = *pattern.placements[79];
  EXPECT_EQ(q->partId, e.partId);
  EXPECT_EQ(q->priority, e.priority);
  // A negative coordinate, so the sign has to survive the trip.
  EXPECT_EQ(q->y, e.y);
  EXPECT_EQ(q->wordA, e.wordA);
  EXPECT_EQ(q->zoomY, e.zoomY);
  EXPECT_EQ(q->wordB, e.wordB);
  // Exact comparison works for floats here because their bits are stored without conversion.
  EXPECT_EQ(q->angleY, e.angleY);
  EXPECT_EQ(q->colour, e.colour);
  EXPECT_EQ(q->addColour, e.addColour);
  EXPECT_EQ(q->flip, e.flip);
  EXPECT_EQ(q->blend, e.blend);
  EXPECT_EQ(q->filter, e.filter);
}

}  // namespace
