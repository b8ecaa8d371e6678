// The checksums two game copies compare to agree on an online battle frame by frame.
//
// The rollback session names each saved frame by the checksum of its whole image, and that image
// holds what belongs to one peer alone (the match layer's records, the HUD that shows the local
// player's side, the local-side word, the sides' player records, whose set-up counts are the copy's
// own and whose opponent record arrives over the network in its own time), so the two copies'
// checksums of one frame differ. A copy therefore keeps, beside every save, the checksum of the
// frame's shared image (the battle's sections without the HUD and the player records, the local
// side written as side 0) under the session's checksum of that save; a confirmed frame's session
// checksum then names the shared checksum compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "code/btlfunc/world/btlglobals.h"
#include "code/main/gamecopies_scenario_fixture.h"
#include "network/rollback/rollbackglue.h"

class SharedBattleChecksums {
public:
    // Wraps the battle's save as start-up installed it; `Remove` puts it back.
    static void Install()
    {
        kept_ = GetRollbackBattleHooks();
        ROLLBACK_BATTLE_HOOKS hooks = kept_;
        hooks.saveSnapshot = &SaveAndSum;
        SetRollbackBattleHooks(hooks);
    }
    static void Remove()
    {
        SetRollbackBattleHooks(kept_);
        sums_.clear();
    }

    // Adds a line "frame checksum" for each frame from `next` on that the session has confirmed,
    // up to `last`; the frame to look at next.
    static int32_t TakeConfirmed(int32_t next, int32_t last, std::ostringstream& lines)
    {
        GGPOSession* session = GetRollbackSession();
        if (session == nullptr) return next;
        for (const int32_t confirmed = session->LastConfirmedFrame(); next <= confirmed && next <= last; ++next) {
            int32_t checksum = 0;
            if (!RollbackSavedChecksum(next, checksum)) break;
            const auto shared = sums_.find(checksum);
            if (shared == sums_.end()) break;
            lines << next << ' ' << shared->second << '\n';
        }
        return next;
    }

    // The copy's own lines against the other copy's: frames 0 to `last` on both, equal one by one.
    static void ExpectSame(const std::string& mine, const std::string& theirs, int32_t last)
    {
        const std::map<int32_t, uint32_t> a = Read(mine), b = Read(theirs);
        ASSERT_EQ(a.size(), size_t(last + 1));
        ASSERT_EQ(b.size(), size_t(last + 1));
        for (const auto& [frame, checksum] : a) {
            ASSERT_EQ(checksum, b.at(frame)) << "the copies' battles differ from confirmed frame " << frame;
        }
    }

private:
    static size_t SaveAndSum(std::span<uint8_t> out, CRollbackChecksum& sum)
    {
        const size_t written = kept_.saveSnapshot(out, sum);
        if (written == 0) return written;
        static std::vector<uint8_t> shared(kRollbackSnapshotBytes);
        CBattleWorld& battle = Battle();
        int32_t& localSide = battle.status.localSide;
        const int32_t kept = localSide;
        localSide = 0;
        bytes::SpanWriter writer(shared);
        const size_t hud = CBattleWorld::ImageSectionIndex("battle HUD");
        const size_t records = CBattleWorld::ImageSectionIndex("side player records");
        // Each copy's screen fade and scene entry word are its own menus' (as its HUD and its
        // side records are its own view), so the shared sum leaves them out.
        const size_t scene = CBattleWorld::ImageSectionIndex("scene records");
        for (size_t section = 0; section < CBattleWorld::ImageSectionCount(); ++section) {
            if (section != hud && section != records && section != scene) battle.SaveImageSection(section, writer);
        }
        localSide = kept;
        // The session finishes the same sum into the checksum it keeps for the frame.
        const int32_t key = CRollbackChecksum(sum).Finish(out.data() + written);
        sums_[key] = uint32_t(RollbackChecksum(std::span<const uint8_t>(shared.data(), writer.ok() ? writer.position() : 0)));
        return written;
    }
    static std::map<int32_t, uint32_t> Read(const std::string& text)
    {
        std::map<int32_t, uint32_t> frames;
        std::istringstream in(text);
        int32_t frame = 0;
        uint32_t checksum = 0;
        while (in >> frame >> checksum) frames[frame] = checksum;
        return frames;
    }

    static inline ROLLBACK_BATTLE_HOOKS kept_{};
    static inline std::map<int32_t, uint32_t> sums_;
};

// A game copy whose online battle keeps the shared checksums beside every save.
class BattleCopyScenario : public GameCopyScenario {
protected:
    void SetUp() override
    {
        GameCopyScenario::SetUp();
        if (skipped_) return;
        SharedBattleChecksums::Install();
    }
    void TearDown() override
    {
        if (!skipped_) SharedBattleChecksums::Remove();
        GameCopyScenario::TearDown();
    }
};
