/*
 * Lets up to four pads pick one of two sides and keeps the side-to-pad table that comes out of it.
 * Reset with a nonzero mode clears the choices, Start launches the picture loader, and one Update
 * a frame then walks through opening, selecting, confirmed and closing while Draw shows the same
 * data. Choices are held per pad in chosenSide and confirmations per side in sideDecided. When
 * closing ends, result is 1 or 2; ApplyAssignment copies the choices to padOfSide, which
 * AssignPlayersFromPadSelection hands to the input layer.
 */
#include "code/scene_sub/padselect.h"

#include <cstdio>

#include "code/scene_sub/keyguidetext.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "code/sceneproc/framework/sceneproc.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/sound.h"

namespace {

// A decided side's mark counts up by one per Update and stops here, so it stays nonzero and cannot
// overflow.
constexpr int32_t kDecidedLimit = 10000;
constexpr int32_t kPadSelectFadeFrames = 8;

void PlayMenuSe(int32_t element)
{
    CSoundEffect_Manager::Play("normal_se", element);
}

// Gives the direction only in a frame that reports a direction edge, otherwise 0, which matches
// neither 4 (left) nor 6 (right) in Select.
int32_t Direction(const CPadState& s)
{
    return DirectionByte(s.Direction(), 1) != kNoDirectionEdge ? DirectionByte(s.Direction(), 0) : 0;
}

}  // namespace

bool IsPadPresent(int32_t pad)
{
    return GetMainPadInput().IsPadConnected(pad);
}

void AssignPlayersFromPadSelection()
{
    const CPadSelect& select = CPadSelect::Instance();
    for (int32_t side = 0; side < 2; ++side) AssignPlayerPad(side, select.padOfSide[side], GetPadConnectionCheck().assignmentMode);
}

int32_t FindJoiningPad()
{
    const CPadSelect& select = CPadSelect::Instance();
    for (int32_t pad = 0; pad < 4; ++pad) {
        if (!IsPadPresent(pad) || select.padOfSide[0] == pad || select.padOfSide[1] == pad) continue;
        CPadState s;
        s.ReadPadRaw(pad);
        if (s.TestStart(1)) return pad;
    }
    return -1;
}

CPadSelect& CPadSelect::Instance()
{
    static CPadSelect select;
    return select;
}

CPadSelect::CPadSelect() = default;

CPadSelect::~CPadSelect()
{
    // The loader thread writes into this object, so it has to be joined before the members are
    // destroyed.
    Close();
}

CPadSelect::Point CPadSelect::SideSlot(int32_t side)
{
    return side == 0 ? Point{232, 186} : Point{1048, 186};
}

// Present pads stand 150 apart, ranked by how many lower-numbered pads are present, and the column
// stays centred on 253. Two pads get 178 and 328, three get 103, 253 and 403. The result is only
// as fresh as present and presentCount.
CPadSelect::Point CPadSelect::MiddleSlot(int32_t pad) const
{
    int32_t lower = 0;
    for (int32_t i = 0; i < pad && i < 4; ++i) lower += present[i] ? 1 : 0;
    return Point{640, 328 - 75 * presentCount + 150 * lower};
}

// Restarting the frame count on every change lets the waits in Update and CloseWith be measured
// from the entry into the state.
void CPadSelect::SetState(int32_t s)
{
    state = s;
    frames = 0;
}

void CPadSelect::Reset(int32_t newMode)
{
    presentCount = 0;
    mode = newMode;
    lastDecidedSide = 0;
    result = 0;
    // Mode 0 leaves the side table and the decided marks alone, so switching the screen off keeps
    // the last assignment.
    if (mode != 0) {
        padOfSide[0] = padOfSide[1] = -1;
        sideDecided[0] = sideDecided[1] = 0;
    }
    for (int32_t pad = 0; pad < 4; ++pad) {
        chosenSide[pad] = -1;
        present[pad] = 0;
    }
    // Must come before the slots below, which depend on the presence data, and after chosenSide is
    // set to -1, so that Unchoose has nothing to undo.
    RefreshPresence();
    for (int32_t pad = 0; pad < 4; ++pad) target[pad] = position[pad] = MiddleSlot(pad);
    SetState(kIdle);
}

// Runs on the loader thread with the screen object as its argument, and returns at once if the
// pictures are already loaded.
uint32_t CPadSelect::LoaderThread(void* self)
{
    auto* select = static_cast<CPadSelect*>(self);
    if (select->loaded.load() == 1) return 1;
    select->panelTexture = LoadTextureFile("grpdat/System/sys_controller00");
    select->padTexture = LoadTextureFile(GetKeyGuidePadType() == 1 ? "grpdat/System/sys_controller_ps4"
                                                                   : "grpdat/System/sys_controller_steam");
    // Stored last: a reader that sees 1 in this atomic also sees both texture pointers written
    // above.
    select->loaded = 1;
    return 1;
}

// Needs a Reset to a nonzero mode first, since Update does nothing in mode 0. If the thread cannot
// start, the state becomes kFailed and the next Update sets result 2.
int32_t CPadSelect::Start()
{
    threadDone = 0;
    thread.threadId = 1111;
    const bool started = thread.Start(LoaderThread, this) == 1;
    SetState(started ? kOpening : kFailed);
    return started ? 1 : 0;
}

void CPadSelect::Close()
{
    // The loader may still be writing the texture pointers, so it is joined before they are
    // released.
    if (thread.handle) {
        thread.Join();
        thread.Close();
    }
    ReleaseTexture(panelTexture);
    ReleaseTexture(padTexture);
    panelTexture = padTexture = nullptr;
    loaded = 0;
    threadDone = 0;
}

// A side that no pad chose keeps its old entry, which is -1 after a Reset to a nonzero mode.
void CPadSelect::ApplyAssignment()
{
    for (int32_t pad = 0; pad < 4; ++pad)
        if (chosenSide[pad] == 0 || chosenSide[pad] == 1) padOfSide[chosenSide[pad]] = pad;
}

int32_t CPadSelect::CountChosen() const
{
    int32_t chosen = 0;
    for (int32_t side : chosenSide) chosen += side != -1 ? 1 : 0;
    return chosen;
}

// Modes 1 and 4 admit one pad in total, so a pad on side 0 makes side 1 unavailable as well.
// Passing -1 asks whether nobody has chosen yet.
int32_t CPadSelect::IsSideFree(int32_t side) const
{
    if ((mode == 1 || mode == 4) && CountChosen() > 0) return 0;
    for (int32_t chosen : chosenSide) {
        if (side == -1 ? chosen != -1 : chosen == side) return 0;
    }
    return 1;
}

// Modes 1 and 4 need exactly one chosen pad and mode 2 needs two; the other modes are content with
// any present pad.
int32_t CPadSelect::IsSelectionValid() const
{
    if (presentCount == 0) return 0;
    if (mode == 1 || mode == 4) return CountChosen() == 1 ? 1 : 0;
    if (mode == 2) return CountChosen() == 2 ? 1 : 0;
    return 1;
}

void CPadSelect::RefreshPresence()
{
    presentCount = 0;
    for (int32_t pad = 0; pad < 4; ++pad) {
        present[pad] = IsPadPresent(pad) ? 1 : 0;
        presentCount += present[pad];
        // Frees the side of a pad that was unplugged. The slot it gets here is worked out from a
        // count still being built up; Select sets it anew for pads without a side.
        if (!present[pad]) Unchoose(pad);
    }
}

void CPadSelect::Unchoose(int32_t pad)
{
    if (pad < 0 || pad >= 4 || chosenSide[pad] == -1) return;
    // The choice is the index of the mark, so the mark has to be cleared before the choice is.
    sideDecided[chosenSide[pad]] = 0;
    chosenSide[pad] = -1;
    target[pad] = MiddleSlot(pad);
}

void CPadSelect::SetPadTarget(int32_t pad, int32_t side, bool snap)
{
    if (pad < 0 || pad >= 4) return;
    target[pad] = side == 0 || side == 1 ? SideSlot(side) : MiddleSlot(pad);
    if (snap) position[pad] = target[pad];
}

// Starts the side's decided count at 1 and snaps the picture to its slot, cutting short any slide
// still under way.
void CPadSelect::DecideSide(int32_t pad, int32_t side)
{
    sideDecided[side] = 1;
    SetPadTarget(pad, side, true);
}

void CPadSelect::Select()
{
    alpha = 255;
    // The loop ends as soon as one pad changes the state, so later pads cannot act on a screen
    // that is already confirmed or closing.
    for (int32_t pad = 0; pad < 4 && state == kSelecting; ++pad) {
        for (int32_t* axis : {&position[pad].x, &position[pad].y}) {
            // Each frame covers half of the remaining way: from 640 to 232 the picture goes to
            // 436, then 334. At a distance of 1 the half rounds to 0 and the picture jumps to the
            // goal, without which it would never arrive.
            const int32_t goal = axis == &position[pad].x ? target[pad].x : target[pad].y;
            const int32_t half = (goal - *axis) / 2;
            *axis = half == 0 ? goal : *axis + half;
        }
        CPadState s;
        if (present[pad]) s.ReadPadRaw(pad);
        const int32_t direction = Direction(s);
        const bool confirm = s.IsConfirm(1);
        const bool cancel = s.IsCancelPressed();
        const int32_t side = chosenSide[pad];
        if (side == -1) {
            // Confirm without a direction takes the first free side. In mode 4 this never yields
            // side 1, because once side 0 is taken IsSideFree refuses both.
            int32_t asked = -1;
            if (direction == 4) asked = 0;
            else if (direction == 6 && mode != 4) asked = 1;
            else if (confirm) asked = IsSideFree(0) ? 0 : (IsSideFree(1) ? 1 : -1);
            if (asked >= 0) {
                if (IsSideFree(asked)) {
                    chosenSide[pad] = asked;
                    target[pad] = SideSlot(asked);
                    PlayMenuSe(150);
                }
            } else {
                // Cancel from a pad that holds no side closes the screen for everyone; a pad on a
                // side only gives that side up.
                if (cancel) {
                    SetState(kClosingCancel);
                    PlayMenuSe(143);
                }
                // Set again every frame because the column moves when another pad is plugged in or
                // removed.
                target[pad] = MiddleSlot(pad);
            }
        } else if (sideDecided[side] == 0) {
            if (confirm) {
                DecideSide(pad, side);
                bool done = false;
                // Mode 2 waits until both sides are decided. In mode 3 the first confirm settles
                // the screen for both, so a pad waiting on the other side is decided with it. Any
                // other mode is done at once.
                if (mode == 2) {
                    done = sideDecided[0] != 0 && sideDecided[1] != 0;
                } else if (mode == 3) {
                    for (int32_t other = 0; other < 4; ++other) {
                        if (chosenSide[other] == 1 - side) {
                            DecideSide(other, 1 - side);
                            break;
                        }
                    }
                    done = true;
                } else {
                    done = true;
                }
                PlayMenuSe(156);
                if (done) {
                    SetState(kConfirmed);
                    lastDecidedSide = side;
                }
            } else if (cancel || direction == (side == 0 ? 6 : 4)) {
                // Before the confirm, pushing back towards the middle works like cancel: right
                // from side 0, left from side 1. A decided side reacts to cancel alone.
                Unchoose(pad);
                PlayMenuSe(143);
            }
        } else if (cancel) {
            Unchoose(pad);
            PlayMenuSe(143);
        }
    }
    // With no pad left nobody could press cancel, so the screen closes by itself.
    if (state == kSelecting && presentCount == 0) SetState(kClosingCancel);
}

void CPadSelect::CloseWith(int32_t closingState)
{
    // Falls from 255 to 0 over 8 frames; at frame 4 it is 255 - 127 = 128.
    alpha = 255 - frames * 255 / kPadSelectFadeFrames;
    if (frames < kPadSelectFadeFrames) return;
    result = closingState == kClosingDone ? 1 : 2;
    // Counted again after the fade, because a pad unplugged meanwhile has lost its side; a
    // confirmed selection that no longer fits the mode then ends as 2.
    const int32_t chosen = CountChosen();
    if (presentCount > 0) {
        if ((mode == 1 || mode == 4) && chosen != 1) result = 2;
        if (mode == 2 && chosen != 2) result = 2;
    } else {
        result = 2;
    }
    alpha = 0;
    Close();
    SetState(kIdle);
}

void CPadSelect::Update()
{
    if (mode == 0) return;
    // Counted before the state is handled, so the first Update in a state sees 1, and the opening
    // starts at alpha 255 / 8 = 31.
    ++frames;
    for (int32_t& decided : sideDecided)
        if (decided != 0 && decided < kDecidedLimit) ++decided;
    // Runs in every state, so unplugging a pad frees its side during the confirm wait and the
    // closing fade too.
    RefreshPresence();
    switch (state) {
    case kOpening:
        alpha = frames >= kPadSelectFadeFrames ? 255 : frames * 255 / kPadSelectFadeFrames;
        if (!threadDone) {
            // While the loader runs the fade goes on, but selecting has to wait for both the
            // loader and the eighth frame.
            if (thread.GetState() == 1) return;
            // Read before Join and Close so that the loader's own end state is judged; a negative
            // state or an unset loaded flag leads to kFailed.
            const int32_t threadState = thread.GetState();
            thread.Join();
            thread.Close();
            if (threadState < 0 || loaded.load() == 0) {
                SetState(kFailed);
                threadDone = 1;
                return;
            }
            threadDone = 1;
        }
        if (frames >= kPadSelectFadeFrames && state == kOpening) SetState(kSelecting);
        break;
    case kSelecting:
        Select();
        break;
    case kConfirmed:
        // The confirmed picture stands for 30 frames before the closing fade begins.
        if (frames >= 30) SetState(kClosingDone);
        break;
    case kClosingDone:
    case kClosingCancel:
        CloseWith(state);
        break;
    case kFailed:
        // The state stays kFailed and the result 2 until the owner calls Reset or Start again.
        result = 2;
        break;
    default:
        break;
    }
}

void CPadSelect::Draw()
{
    if (mode == 0) return;
    IBMGlyphSink& sink = GetWindowSink();
    const uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
    // Requiring threadDone too keeps the textures out of the drawing until the loader has been
    // joined.
    if (loaded.load() == 1 && threadDone) {
        // The opponent stands opposite the human: in modes 1 and 4 opposite the first pad that
        // chose, in mode 3 opposite the only pad that chose; never in mode 2.
        int32_t opponentSide = -1;
        if (mode == 1 || mode == 3) {
            int32_t first = -1;
            for (int32_t pad = 0; pad < 4 && first == -1; ++pad)
                if (chosenSide[pad] != -1) first = chosenSide[pad];
            if (first != -1 && (mode == 1 || CountChosen() == 1)) opponentSide = 1 - first;
        }
        const int32_t g = frames % 60 < 30 ? 128 + 4 * (frames % 60) : 240 - 4 * (frames % 60);
        const uint32_t arrow = uint32_t(alpha) << 24 | uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g);
        for (int32_t pad = 0; pad < 4; ++pad) {
            if (!present[pad]) continue;
            const Point p = position[pad];
            const int32_t side = chosenSide[pad];
            const bool decided = side != -1 && sideDecided[side] != 0;
            // The strips are picked by pad number: pad 2 takes the one at 48 * 2 = 96, and the
            // fifth, at 192, serves the opponent below. The large picture switches from row 0 to
            // row 160 once the side is decided.
            QueueSheetRect(sink, padTexture, p.x - 80, p.y + 96, 160, 48, 256, 48 * pad, 160, 48, colour, layer);
            QueueSheetRect(sink, padTexture, p.x - 24, p.y + 8, 48, 16, 416, 16 * pad, 48, 16, colour, layer);
            QueueSheetRect(sink, padTexture, p.x - 128, p.y, 256, 160, 0, decided ? 160 : 0, 256, 160, colour, layer);
            if (side == -1) {
                // The arrows are placed by the target, not the position, so they do not slide
                // along with the picture.
                const Point t = target[pad];
                if (IsSideFree(0)) QueueSheetRect(sink, panelTexture, t.x - 164, t.y + 35, 64, 64, 0, 448, 64, 64, arrow, layer);
                if (IsSideFree(1) && mode != 4)
                    QueueSheetRect(sink, panelTexture, t.x + 100, t.y + 35, 64, 64, 64, 448, 64, 64, arrow, layer);
            }
        }
        if (opponentSide != -1 && mode != 4) {
            const Point p = SideSlot(opponentSide);
            QueueSheetRect(sink, padTexture, p.x - 80, p.y + 64, 160, 48, 256, 192, 160, 48, colour, layer);
        }
        QueueSheetRect(sink, panelTexture, 0, 346, 384, 48, 0, 352, 384, 48, colour, layer);
        QueueSheetRect(sink, panelTexture, 0, 88, 448, 352, 0, 0, 448, 352, colour, layer);
        QueueSheetRect(sink, panelTexture, 914, 346, 384, 48, 0, 400, 384, 48, colour, layer);
        // The negative source width, starting at column 447, draws the left panel mirrored for the
        // right side.
        QueueSheetRect(sink, panelTexture, 832, 88, 448, 352, 447, 0, -448, 352, colour, layer);
    }
    // A null string must not reach the %s conversions below, so it becomes an empty one.
    const auto sys = [](int32_t id) {
        const char* s = GetSysString(id);
        return s ? s : "";
    };
    char guide[512];
    // Each doubled percent sign prints as one, so the bar receives tags such as %OK% followed by
    // their texts.
    std::snprintf(guide, sizeof guide, "%%DPAD_H%%%s %%OK%%%s %%CANCEL%%%s", sys(SYSSTR_SELECT), sys(SYSSTR_ACCEPT),
                  sys(SYSSTR_CANCEL));
    DrawKeyGuideBar(640, 608, 2, guide, colour, layer, 0);
    BMGlyphQuad shade;
    shade.width = 1280;
    shade.height = 720;
    // Black over the whole screen that fades with the rest and reaches at most 180 of 255.
    shade.color = uint32_t(alpha * 180 / 255) << 24;
    shade.layer = layer;
    sink.DrawGlyphQuad(shade);
}
