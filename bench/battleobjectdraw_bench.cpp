// Drawing the battle's objects once per frame: 12 fighters and 300 effect objects queued through
// the frame drawer with the battle camera (sprite textures are bare handles: no device).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "code/btlfunc/world/battlefixture.h"
#include "code/scene/battle/battleobjectdraw.h"
#include "code/scene/matchprep/matchprep.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"

namespace {

using namespace battletest;

void BM_DrawBattleObjects(benchmark::State& state)
{
    ScopedSpriteFormats formats(true, false);
    ScopedFakeSpriteTextures textures;
    SyntheticBattle b;
    // Points the first layer of each frame at sprite 1, the number given to the one image put in
    // the container below.
    for (auto& pattern : b.data->patterns)
        if (pattern)
            for (auto& f : pattern->frames) f->layers[0].sprite = 1;
    HandContainer container(0, 32);
    container.Image(1, 0, 8, 112, 192, 143, 223, {}, {{112, 192, 32, 32, 0, 0, 0, 0}}, std::vector<uint8_t>(1024, 1));
    std::unique_ptr<CSlicedSpriteSet> sprites = LoadHandSpriteSet(container);
    // The set only borrows the battle data and the sprites, both of which are local to this
    // function.
    CCharaDataSet& set = GetMatchSlot(0).set;
    set.data = b.data.get();
    set.spriteSet = sprites.get();
    std::vector<CHARA_DATA*> objects;
    for (int slot = 0; slot < kFighterSlots; ++slot) {
        PLAYER_DATA& p = b.world.Player(slot);
        // Slots 0 and 1 are used as the fixture made them; the others are set up here with
        // alternating sides and a spacing of 1000, so slot 5 is passed 1 and 5000.
        if (slot >= 2) SetupFighter(b.world, slot, b.data.get(), uint8_t(slot & 1), slot * 1000);
        // No battle frame runs in this benchmark, so the current frame is taken from the player by
        // hand before anything is drawn.
        p.currentFrame = p.player.GetFrame();
        objects.push_back(&p);
    }
    for (int i = 0; i < 300; ++i) {
        PL_EFFECT* e = SpawnEffect(b.world, b.world.Player(i % 2), b.data.get(), 4, false);
        // A spawn that returns null ends the filling early; the "objects" counter then shows how
        // many objects are really drawn.
        if (!e) break;
        e->currentFrame = e->player.GetFrame();
        objects.push_back(e);
    }
    InitDefaultDrawList();
    for (auto _ : state) {
        // Nothing is flushed here, so the list is emptied at the start of each iteration to keep
        // the queue from growing from one to the next.
        ResetDrawList(nullptr);
        for (CHARA_DATA* o : objects) StepBattleObjectVisuals(false, true, *o);
    }
    ResetDrawList(nullptr);
    state.counters["objects"] = double(objects.size());
    // The match slot outlives this function, so its pointers are cleared before the data and
    // sprites they refer to are destroyed.
    set.data = nullptr;
    set.spriteSet = nullptr;
}
BENCHMARK(BM_DrawBattleObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
