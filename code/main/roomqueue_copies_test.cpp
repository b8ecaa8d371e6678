// A player-match room of three game copies, each driven from boot with its own pads: the owner
// creates "ROOM C", the second and the third copy find it and join; on the floors of the copies
// already in the room the third arrives at its seat with the arrival flash. The third sits out: it
// goes to the room's queue and walks to its queue place on every copy's floor, stopping exactly
// there. The first two of the play order (the owner and the second member) press ready, and every
// copy's room sets up their match instead of waiting until the ready time runs out. The second
// sees the owner's avatar in the found room's row. The match starts on all three copies, and the
// third watches it from its spectator place with the spectator overlay: its pad turns the guide bar
// off and on again, cannot show the fighters' inputs the room hides, and reserves the match's
// replay, which the notice window confirms by sliding in, staying and sliding out.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "code/main/gamecopies_scenario_fixture.h"
#include "code/savedata/savedatanetwork.h"
#include "code/scene/networkmenucs/playermatch/playermatchcontroller.h"
#include "code/scene/networkmenucs/playermatch/playermatchmenucontainer.h"
#include "code/scene/networkmenucs/resources/screens/roomfloor.h"
#include "code/scene/watch/watchmode.h"
#include "code/scene_sub/onlinemenutexts.h"
#include "network/room/networkroom.h"

namespace {

class RoomQueueCopy : public GameCopyScenario {
protected:
    // The third member's row, its place in the room's queue once it sat out, and the pad button
    // that sits out (the room's button 1).
    static constexpr int32_t kThirdRow = 2;
    static constexpr int32_t kQueuePlace = 0;
    static constexpr uint32_t kSitOutButton = host::kPadY;

    static CNetworkRoom& Room() { return GetNetworkRoom(); }
    static const CRoomMemberToken& ThirdOnTheFloor() { return RoomScreen().Layout().Floor().Member(kThirdRow); }

    // Each frame on the room screen: where the third member's token stood when it first showed and
    // whether its arrival flash played there; each point of its walk to its queue place.
    void FrameDrawn() override
    {
        GameCopyScenario::FrameDrawn();
        RecordTheNotice();
        if (!GetPlayerMatchMenuContainer().RunsRoomScreen()) return;
        const int32_t screen = RoomScreen().Layout().State();
        if (screen == CPlayerMatchRoomVisual::kFadeOutMenu) ++menuFadeFrames_;
        if (screen == CPlayerMatchRoomVisual::kFadeIn) ++roomFadeFrames_;
        const CRoomMemberToken& third = ThirdOnTheFloor();
        if (third.shown && !thirdShown_) {
            thirdShown_ = true;
            arrivalFlash_ = third.iconPart.entrance.active;
            arrivalAt_ = {third.iconPart.entrance.x, third.iconPart.entrance.y};
            shownAt_ = {third.X(), third.Y()};
        }
        if (third.shown && third.state == CRoomMemberToken::kToMirror) {
            const RoomFloorPoint at{third.X(), third.Y()};
            if (queueWalk_.empty() || queueWalk_.back().x != at.x || queueWalk_.back().y != at.y) queueWalk_.push_back(at);
        }
    }
    // Frames the room screen spent fading the menu picture out and the room picture in.
    int32_t menuFadeFrames_ = 0, roomFadeFrames_ = 0;
    bool thirdShown_ = false;
    bool arrivalFlash_ = false;
    RoomFloorPoint arrivalAt_{}, shownAt_{};
    std::vector<RoomFloorPoint> queueWalk_;

    // The reservation notice's window as the overlay placed it, one x per frame the overlay drew
    // (its slide and shown counters move only when it draws).
    void RecordTheNotice()
    {
        const CWatchModeReplayReservation& r = GetWatchModeSubFunc().reservation;
        const CPaniData_Anime* window = r.window[1];
        if (r.noticeText == nullptr || window == nullptr || window->GetView() == 0) return;
        if (r.slideCounter == noticeSlide_ && r.shownCounter == noticeShown_) return;
        noticeSlide_ = r.slideCounter;
        noticeShown_ = r.shownCounter;
        noticeX_.push_back(window->GetX());
    }
    int32_t noticeSlide_ = -1, noticeShown_ = -1;
    std::vector<int32_t> noticeX_;

    static int32_t MembersInTable()
    {
        int32_t count = 0;
        for (const RoomMemberEntry& member : GetPlayerMatchSessionRecord().members)
            if (member.kind == RoomMemberEntry::kMember) ++count;
        return count;
    }
    // A joiner's room screen faded the menu picture out, then the room picture in, each in the
    // room's fade time.
    void SawTheRoomFadeIn() const
    {
        // The menu picture's fade counts the frame the room screen opened on as well.
        EXPECT_EQ(menuFadeFrames_, CPlayerMatchRoomVisual::kFadeFrames + 1) << "the menu picture fades out";
        EXPECT_EQ(roomFadeFrames_, CPlayerMatchRoomVisual::kFadeFrames) << "the room picture fades in";
    }
    void SeesTheFullRoom(int32_t localRow)
    {
        ASSERT_TRUE(RunUntilLoaded([] { return MembersInTable() == 3; }))
            << "members " << MembersInTable() << " room " << Room().State();
        EXPECT_EQ(Room().LocalIndex(), localRow);
        ASSERT_TRUE(RunUntilLoaded([] { return ThirdOnTheFloor().shown; })) << "the third member on the floor";
    }
    // On a copy that was in the room first, the third member arrived at its seat with the flash.
    void SawTheThirdArrive() const
    {
        const RoomFloorPoint seat = RoomSeatPosition(2);
        EXPECT_TRUE(arrivalFlash_) << "the arrival flash";
        EXPECT_EQ(arrivalAt_.x, seat.x);
        EXPECT_EQ(arrivalAt_.y, seat.y);
        EXPECT_EQ(shownAt_.x, seat.x);
        EXPECT_EQ(shownAt_.y, seat.y);
    }
    // The third member sat out: the room's queue holds it first, and on this copy's floor it walked
    // from its seat to its queue place and stopped exactly there.
    void SawTheThirdWalkToItsQueuePlace()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return Room().Order().SitOutPosition(kThirdRow) == kQueuePlace; }))
            << "queue position " << Room().Order().SitOutPosition(kThirdRow);
        const RoomFloorPoint place = RoomQueuePosition(kQueuePlace);
        const CRoomMemberToken& third = ThirdOnTheFloor();
        ASSERT_TRUE(RunUntil([&] { return third.X() == place.x && third.Y() == place.y; }, 300))
            << "at " << third.X() << "," << third.Y() << " state " << third.state;
        EXPECT_EQ(third.state, CRoomMemberToken::kToMirror);
        EXPECT_EQ(third.index, kQueuePlace);
        EXPECT_GT(queueWalk_.size(), 5u) << "it walks there, not jumps";
        for (int f = 0; f < 30; ++f) Step();
        EXPECT_EQ(third.X(), place.x) << "it stays on its queue place";
        EXPECT_EQ(third.Y(), place.y);
    }
    // The confirm button on the room screen: the local player is ready.
    void PressReady()
    {
        for (int f = 0; f < 10; ++f) Step();
        Press(host::kPadA);
    }
    // Both players are ready and the room sets up their match: every copy, the owner included,
    // prepared the set-up and took its first step, and the room is still open.
    void SeesTheMatchSetUp()
    {
        ASSERT_TRUE(RunUntilLoaded([] { return Room().Order().AllReady(); })) << "both players ready";
        ASSERT_TRUE(RunUntilLoaded([] {
            return Room().SetupPhase() == RoomSetupPhase::kPrepared && Room().SetupStep() >= RoomSetupStep::kAwaitingFirstPlayer;
        })) << "set-up phase " << static_cast<int32_t>(Room().SetupPhase()) << " step " << static_cast<int32_t>(Room().SetupStep());
        EXPECT_EQ(Room().State(), RoomState::kInRoom);
    }
    // The search found "ROOM C", and its row shows the owner's avatar: the character the owner's
    // entry took, set up with a figure to draw.
    void SeesTheOwnerAvatarInTheFoundRow()
    {
        const CPlayerMatchSearchResultProcess& results = GetPlayerMatchMenuContainer().Results();
        ASSERT_TRUE(RunUntilLoaded([&] { return results.count > 0 && results.rooms[0].ownerCharacter >= 0; }))
            << "found " << results.count;
        EXPECT_EQ(results.rooms[0].roomName, "ROOM C");
        // The row draws the owner's avatar once the list is up, which waits for the rest of the
        // search's answers from the storefront's worker.
        const CNetworkAvatar& avatar = results.rowSlots[0].avatar;
        ASSERT_TRUE(RunUntilLoaded([&] { return avatar.setUp; })) << "the row's avatar is set up";
        EXPECT_EQ(avatar.character, results.rooms[0].ownerCharacter);
        EXPECT_TRUE(avatar.figure.set) << "the character's avatar graphics are loaded";
    }
    // At its spectator place the third watches the match: the overlay acts with its guide bar on;
    // the room keeps the fighters' inputs hidden (its creation default); the replay reservation's
    // notice window is loaded.
    void WatchesTheMatch()
    {
        CWatchModeSubFunc& watch = GetWatchModeSubFunc();
        ASSERT_TRUE(RunUntilLoaded([&] { return watch.IsSpectating(); }))
            << "set up " << int(watch.setUp) << " room " << Room().State() << " position "
            << Room().Order().OrderPosition(Room().LocalIndex());
        EXPECT_EQ(watch.guideShown, 1) << "the guide bar";
        EXPECT_FALSE(CWatchModeSubFunc::IsInputDisplaySetting3());
        EXPECT_FALSE(watch.IsInputDisplayShown());
        EXPECT_EQ(watch.reservation.loaded, 1) << "the reservation's notice window";
        for (int f = 0; f < 60; ++f) Step();
        EXPECT_TRUE(watch.IsSpectating()) << "it keeps watching";
    }
    // One press of a pad button in the watched battle; the interface sounds of the frame it was
    // pressed in.
    std::set<int> Tap(uint16_t button)
    {
        Step({button});
        // A rollback battle books its sounds by the frame they were really asked for.
        std::set<int> sounds;
        for (int n : {143, 156}) {
            const CSoundEffect_Element* e = CSoundEffect_Manager::GetElement(CSoundEffect_Manager::kSystemList, n);
            if (e != nullptr && e->realRequestFrame == GetSoundEffectManagerState().soundFrame) sounds.insert(n);
        }
        Step();
        return sounds;
    }
    // The watcher's buttons: 1 turns the guide bar off and on again, each time into the saved
    // settings (a set byte means off); 0 leaves the input display alone, since the room hides the
    // fighters' inputs; 4 reserves the match's replay, and the notice window slides in from the
    // right to 860 in 8 frames, stays 60 frames and slides out again.
    void TogglesTheOverlay()
    {
        CWatchModeSubFunc& watch = GetWatchModeSubFunc();
        const CSaveDataNetwork& saved = GetSaveDataNetwork();
        ASSERT_TRUE(watch.IsSpectating());
        EXPECT_EQ(Tap(host::kPadY), std::set<int>{143}) << "the switching-off sound";
        EXPECT_EQ(watch.guideShown, 0) << "button 1 hides the guide bar";
        EXPECT_EQ(saved.GetSwitch3(), 0) << "saved as off";
        EXPECT_EQ(Tap(host::kPadY), std::set<int>{156}) << "the switching-on sound";
        EXPECT_EQ(watch.guideShown, 1) << "and shows it again";
        EXPECT_EQ(saved.GetSwitch3(), 1) << "saved as on";

        const int32_t inputsSaved = saved.GetSwitch4();
        EXPECT_TRUE(Tap(host::kPadX).empty()) << "no toggle, no sound";
        EXPECT_FALSE(watch.IsInputDisplayShown()) << "button 0 cannot show what the room hides";
        EXPECT_EQ(saved.GetSwitch4(), inputsSaved);

        ASSERT_FALSE(watch.IsReserved());
        ASSERT_NE(watch.reservation.window[1], nullptr) << "the notice window's frame";
        noticeX_.clear();
        EXPECT_EQ(Tap(host::kPadRightShoulder), std::set<int>{156});
        EXPECT_TRUE(watch.IsReserved()) << "button 4 reserves the replay";
        EXPECT_EQ(std::string(watch.reservation.noticeText), GetOnlineMenuTexts().watchReservedOn);
        // The overlay draws only on the battle's frames, which go on as the fighters' copies send
        // their inputs: the notice's counters follow their pace, not this copy's frames.
        ASSERT_TRUE(RunUntilLoaded([&] { return !noticeX_.empty() && noticeX_.back() == 1280; }))
            << "the notice never slid out; last x " << (noticeX_.empty() ? -1 : noticeX_.back());
        const std::vector<int32_t> in{1227, 1175, 1122, 1070, 1017, 965, 912};
        const std::vector<int32_t> out{912, 965, 1017, 1070, 1122, 1175, 1227, 1280};
        ASSERT_EQ(noticeX_.size(), in.size() + 61 + out.size());
        EXPECT_TRUE(std::equal(in.begin(), in.end(), noticeX_.begin())) << "slides in";
        EXPECT_EQ(std::count(noticeX_.begin(), noticeX_.end(), 860), 61) << "stays at 860";
        EXPECT_TRUE(std::equal(out.begin(), out.end(), noticeX_.end() - ptrdiff_t(out.size()))) << "slides out";
        EXPECT_EQ(watch.reservation.mover.position, 1280) << "the reservation's mover arrived";
        EXPECT_TRUE(watch.IsReserved()) << "the reservation stays on";
        EXPECT_TRUE(watch.IsSpectating());
    }
    // The match set up goes on to the battle on this copy.
    void EntersTheBattle()
    {
        std::string trail;
        int32_t lastState = -100, lastScene = -100;
        ASSERT_TRUE(RunUntilLoaded(
            [&] {
                const auto state = static_cast<int32_t>(Room().State());
                if (state != lastState || GetSceneState().sceneId != lastScene) {
                    lastState = state, lastScene = GetSceneState().sceneId;
                    trail += " [room " + std::to_string(lastState) + " scene " + std::to_string(lastScene) + "]";
                }
                return GetSceneState().sceneId == kSceneBattle && GetRollbackSession() != nullptr;
            }))
            << trail;
    }
};

TEST_F(RoomQueueCopy, DISABLED_Owner)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoomFromBoot("ROOM C"));
    Mark("room open");
    AwaitMark("Second", "in room");
    AwaitMark("Third", "in room");
    ASSERT_NO_FATAL_FAILURE(SeesTheFullRoom(0));
    SawTheThirdArrive();
    Mark("saw all");

    AwaitMark("Third", "queued");
    ASSERT_NO_FATAL_FAILURE(SawTheThirdWalkToItsQueuePlace());
    Mark("saw queue");

    AwaitMark("Second", "saw queue");
    ASSERT_NO_FATAL_FAILURE(PressReady());
    Mark("ready");
    ASSERT_NO_FATAL_FAILURE(SeesTheMatchSetUp());
    Mark("set up");
    AwaitMark("Second", "set up");
    AwaitMark("Third", "set up");
    ASSERT_NO_FATAL_FAILURE(EntersTheBattle());
    Mark("battle");
    AwaitMark("Third", "watched");
}

TEST_F(RoomQueueCopy, DISABLED_Second)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Owner", "room open");
    ASSERT_NO_FATAL_FAILURE(OpenSearchMenu());
    Press(host::kPadStart);
    ASSERT_NO_FATAL_FAILURE(SeesTheOwnerAvatarInTheFoundRow());
    ASSERT_NO_FATAL_FAILURE(PickTheFirstFoundRoom());
    SawTheRoomFadeIn();
    Mark("in room");
    AwaitMark("Owner", "saw all");
    ASSERT_NO_FATAL_FAILURE(SeesTheFullRoom(1));
    SawTheThirdArrive();
    Mark("saw all");

    AwaitMark("Third", "queued");
    ASSERT_NO_FATAL_FAILURE(SawTheThirdWalkToItsQueuePlace());
    Mark("saw queue");

    AwaitMark("Owner", "ready");
    ASSERT_NO_FATAL_FAILURE(PressReady());
    ASSERT_NO_FATAL_FAILURE(SeesTheMatchSetUp());
    Mark("set up");
    AwaitMark("Owner", "set up");
    ASSERT_NO_FATAL_FAILURE(EntersTheBattle());
    Mark("battle");
    AwaitMark("Third", "watched");
}

TEST_F(RoomQueueCopy, DISABLED_Third)
{
    ASSERT_NO_FATAL_FAILURE(EnterOnline());
    ASSERT_NO_FATAL_FAILURE(SignInToTopMenu());
    AwaitMark("Second", "in room");
    ASSERT_NO_FATAL_FAILURE(JoinTheFoundRoom("ROOM C"));
    SawTheRoomFadeIn();
    Mark("in room");
    AwaitMark("Owner", "saw all");
    ASSERT_NO_FATAL_FAILURE(SeesTheFullRoom(2));
    AwaitMark("Second", "saw all");
    EXPECT_EQ(Room().Order().OrderPosition(kThirdRow), 2) << "the third waits behind the two players";

    // The sit-out button: the owner puts the member into the room's queue.
    for (int f = 0; f < 10; ++f) Step();
    Press(kSitOutButton);
    ASSERT_NO_FATAL_FAILURE(SawTheThirdWalkToItsQueuePlace());
    Mark("queued");

    AwaitMark("Second", "set up");
    ASSERT_NO_FATAL_FAILURE(SeesTheMatchSetUp());
    Mark("set up");
    AwaitMark("Owner", "set up");
    ASSERT_NO_FATAL_FAILURE(EntersTheBattle());
    ASSERT_NO_FATAL_FAILURE(WatchesTheMatch());
    ASSERT_NO_FATAL_FAILURE(TogglesTheOverlay());
    Mark("watched");
}

// The meeting: the service and the three copies.
TEST(RoomQueueCopies, TheThirdArrivesAndQueuesAndTheFirstTwoGetTheirMatchSetUp)
{
    GameCopiesMeeting meeting;
    ASSERT_TRUE(meeting.Started());
    ASSERT_TRUE(meeting.Start("RoomQueueCopy", "Owner", "room owner"));
    ASSERT_TRUE(meeting.Start("RoomQueueCopy", "Second", "second member"));
    ASSERT_TRUE(meeting.Start("RoomQueueCopy", "Third", "third member"));
    meeting.ExpectEveryCopyPassed();
}

}  // namespace
