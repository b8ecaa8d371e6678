/*
 * Drives the replay list layer as a player would, over a temporary Replay folder filled by each
 * test. A test writes its files, calls Start to have them listed, then sends one input at a time
 * and reads back rows, cursor, status codes and state. Listing and loading happen on a worker, so
 * each step runs frames until the layer reports that it has settled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "code/replay/replayfile.h"
#include "code/sceneproc/replays/replayvsmenu.h"
#include "base/bytestream.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Makes a replay with known header values for the panel checks. The version is patched into the
// finished bytes at offset 16, so a file can carry a foreign version and otherwise be the same as
// a valid one.
std::vector<uint8_t> ReplayBytes(uint32_t version = kReplayVersion, int32_t winner = 1)
{
    CReplayFile file;
    file.header.winner = winner;
    file.header.rules = {2, 3, 2, 4};
    file.header.date = {2026, 12, 14, 5, 6, 7};
    file.header.sides[1].controller = 1;
    std::vector<uint8_t> bytes = file.SerializeToBytes();
    bytes::StoreU32LE(bytes.data() + 16, version);
    return bytes;
}

class ReplayFiler : public ::testing::Test {
protected:
    void SetUp() override { layer_.currentPath = "./Replay"; }
    void TearDown() override { layer_.Close(); }

    // Frames until the worker has listed and tested everything and loaded the panel.
    void Settle()
    {
        // Update has to go on being called while the worker runs. The limit of 2000 rounds, each
        // sleeping at least 1 ms, turns a hang into a failed test after some two seconds or more.
        for (int i = 0; i < 2000 && !layer_.Settled(); ++i) {
            layer_.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(layer_.Settled());
    }
    // Call it after the test's files are written, since this is what sets off the listing.
    void Start()
    {
        layer_.state = CReplayFilerLayer::kStart;
        layer_.Update();
        Settle();
    }
    // In these tests direction 2 is down, 8 up, 6 page down and 4 page up; button 1 chooses and
    // button 2 cancels.
    void Input(int32_t direction, int32_t button = 0)
    {
        layer_.inputDirection = direction;
        layer_.inputButton = button;
        layer_.Update();
        Settle();
    }

    // Declared before the layer, so it is destroyed after it and the folder outlasts its user.
    TempDataFolder folder_;
    CReplayFilerLayer layer_;
};

TEST_F(ReplayFiler, ListsFoldersFirstThenReplaysByTheirHeader)
{
    folder_.WriteBytes("Replay/b.REP", ReplayBytes());
    folder_.WriteBytes("Replay/a.rep", ReplayBytes());               // lower case is listed
    folder_.WriteBytes("Replay/a.rep.bak", ReplayBytes());           // a further extension is not
    folder_.WriteBytes("Replay/old.rep", ReplayBytes(0xC0000001u));  // another version: listed, refused
    folder_.Write("Replay/junk.rep", "not a replay");
    folder_.WriteBytes("Replay/z-sub/deep.rep", ReplayBytes());
    Start();
    // The folder comes first although its name sorts last, and junk.rep is left out because its
    // content is no replay.
    EXPECT_EQ(layer_.RowNames(), (std::vector<std::string>{"z-sub", "a.rep", "b.REP", "old.rep"}))
        << "no \".\" or \"..\" at the root";
    EXPECT_EQ(layer_.RowStatus(1), 1);
    EXPECT_EQ(layer_.RowStatus(3), -3);

    // The panel of a valid replay.
    Input(2);
    ASSERT_TRUE(layer_.InformationLoaded());
    const REPLAY_FILER_INFO info = layer_.Information();
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.winner, 1);
    EXPECT_EQ(info.computer[1], 1);
    EXPECT_EQ(info.roundsToWin, 2);
    EXPECT_EQ(info.timerSpeed, 4);
    EXPECT_EQ(info.damageLevel, 3);
    EXPECT_EQ(info.date[0], 2026);

    // The other version shows its error and cannot be chosen.
    Input(2);
    Input(2);
    // The row and the panel use separate codes: the same file has row status -3 and panel status
    // -1.
    EXPECT_EQ(layer_.Information().status, -1);
    Input(0, 1);
    EXPECT_EQ(layer_.state.load(), CReplayFilerLayer::kBrowsing);

    // A chosen valid replay hands over its path.
    Input(8);
    Input(0, 1);
    EXPECT_EQ(layer_.state.load(), CReplayFilerLayer::kChosen);
    EXPECT_EQ(layer_.SelectedPath(), "./Replay/b.REP");
}

TEST_F(ReplayFiler, FoldersAreEnteredAndLeftWithTheirCursors)
{
    folder_.WriteBytes("Replay/one/x.rep", ReplayBytes());
    folder_.WriteBytes("Replay/two/y.rep", ReplayBytes());
    folder_.WriteBytes("Replay/two/z.rep", ReplayBytes());
    folder_.WriteBytes("Replay/gone/w.rep", ReplayBytes());
    Start();
    ASSERT_EQ(layer_.RowNames(), (std::vector<std::string>{"gone", "one", "two"}));
    Input(2);
    Input(2);
    Input(0, 1);  // into "two"
    EXPECT_EQ(layer_.Depth(), 1);
    EXPECT_EQ(layer_.RowNames(), (std::vector<std::string>{"..", "y.rep", "z.rep"}));
    EXPECT_EQ(layer_.Cursor(), 0);
    Input(2);
    Input(0, 1);
    EXPECT_EQ(layer_.state.load(), CReplayFilerLayer::kChosen);
    EXPECT_EQ(layer_.SelectedPath(), "./Replay/two/y.rep");
    // Put back by hand so that the same layer can go on browsing after a choice.
    layer_.state = CReplayFilerLayer::kBrowsing;
    Input(8);
    Input(0, 1);  // up again: the parent's cursor row
    EXPECT_EQ(layer_.Depth(), 0);
    // Row 2 is "two", the folder just left.
    EXPECT_EQ(layer_.Cursor(), 2);
    Input(8);
    Input(0, 1);  // into "one": its first row
    EXPECT_EQ(layer_.CurrentPath(), "./Replay/one");
    EXPECT_EQ(layer_.Cursor(), 0);
    Input(0, 1);  // ".."
    EXPECT_EQ(layer_.Depth(), 0);

    // A folder deleted while shown turns grey when chosen and says it is gone.
    std::filesystem::remove_all(folder_.path() / "Replay/gone");
    Input(8);
    Input(8);
    ASSERT_EQ(layer_.Cursor(), 0);
    // The row is still listed from before the removal. Choosing it finds the folder gone, so the
    // row and panel take error codes and the depth stays 0.
    Input(0, 1);
    EXPECT_EQ(layer_.RowStatus(0), -1);
    EXPECT_EQ(layer_.Information().status, -3);
    EXPECT_EQ(layer_.Depth(), 0);
}

TEST_F(ReplayFiler, PageDownOnTenRowsGoesToTheLastRow)
{
    for (int i = 0; i < 10; ++i) folder_.WriteBytes("Replay/r" + std::to_string(i) + ".rep", ReplayBytes());
    Start();
    ASSERT_EQ(layer_.RowCount(), 10);
    // From row 0 a page down lands on row 9, the last of ten, and the top row stays 0, so the list
    // does not scroll.
    Input(6);
    EXPECT_EQ(layer_.Cursor(), 9);
    EXPECT_EQ(layer_.TopRow(), 0);
    Input(4);
    EXPECT_EQ(layer_.Cursor(), 0);
    Input(0, 2);
    EXPECT_EQ(layer_.state.load(), CReplayFilerLayer::kCancelled);
}

}  // namespace
