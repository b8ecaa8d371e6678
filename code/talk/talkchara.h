// The characters of a talk: face pictures standing on the bottom of the screen that change faces
// (now or after a delay), hop or wobble, and enter and leave along paths between named stage
// places of the layout configuration's CHARACTER section.
#pragma once

#include <cstdint>

#include "code/talk/talkpicture.h"

// What an entrance takes: the side the run is played on (1 mirrors), the draw order (0 unchanged,
// 1 front, 2 back), highlight, time code, cut flag (set: enters opaque) and flip rule.
struct CTalkCharaInParam {
    int32_t side = 0;
    int32_t order = 0;
    int32_t highlight = 0;
    int32_t timeCode = 0;
    int32_t cutFlag = 0;
    int32_t flipRule = 0;
};
// How the partner left on a side closes up after a character leaves it: not at all, eased or
// linear (the exit pattern's last digit).
enum class TalkCloseUp : int32_t { None = 0, Eased = 1, Linear = 2 };
// What an exit takes: side, flip rule, time code, end-alpha flag (set: leaves opaque) and the
// close-up kind (a TalkCloseUp) for the characters left on that side.
struct CTalkCharaOutParam {
    int32_t side = 0;
    int32_t unused = 0;
    int32_t flipRule = 0;
    int32_t timeCode = 0;
    int32_t endAlphaFlag = 0;
    int32_t closeUp = 0;
};

// Stage position codes: 0-3 outside (own, other, back), 4 the centre, 10-13 standing and back,
// 20 and 21 outside keeping the offset from standing; other codes leave x as it is.
void GetTalkStagePosition(int32_t code, int32_t& x, int32_t& y);
// Standing kinds: 0 left, 1 right, 2 left back, 3 right back, 4 centre, 5 centre left, 6 right.
void GetTalkStandPosition(int32_t kind, int32_t& x, int32_t& y);
// The path of an entry code; false (the character stays where it is) for codes not in the table.
bool GetTalkEntryPath(int32_t side, int32_t code, int32_t& x, int32_t& y, int32_t& endX, int32_t& endY);
// The target of an exit kind 0-6; false (the character stays) above 6.
bool GetTalkExitTarget(int32_t side, int32_t kind, int32_t x, int32_t y, int32_t& outX, int32_t& outY);
// Front or back of a side maps to its standing place; false otherwise.
bool GetTalkStandardPosition(int32_t x, int32_t& out);
// How a character at x answers a focus on `target`, and where the other of its side goes.
bool ResolveTalkFocusSwap(int32_t& x, int32_t target, bool& otherMoves, int32_t& otherX);
// Flip rule against the end x: 0 keep (-1), 1 flip at 640 or more, 2 below 640, 4 flip, else not.
int32_t TalkFlipRule(int32_t rule, int32_t endX);

class CTalkChara : public CTalkCharaCGObject {
public:
    static constexpr int32_t kFrontPriority = 550;

    CTalkChara() = default;

    void Reset() override;
    void Release() override;
    void Update() override;
    void Draw(int32_t dx, int32_t dy) override;
    [[nodiscard]] bool IsActive() const override;

    // Sets the face now, and a delayed face after `delay` frames when both are 0 or more; a face
    // below 0 only stores the delayed change. False when the face does not load.
    bool ChangeFace(int32_t chara, int32_t face, int32_t delayedFace, int32_t delay);
    // -1 keeps the character; a new character starts without a face.
    bool LoadFace(int32_t chara, int32_t face);
    void StepDelayedFace(bool run);
    bool StartEmotionMove(int32_t side, int32_t kind);
    // Slides in along the entry code's path; false for a code not in the table.
    bool MoveIn(int32_t code, const CTalkCharaInParam& param);
    // Leaves towards the exit kind's target and is freed at the end; false above kind 6.
    bool MoveOut(int32_t kind, const CTalkCharaOutParam& param);

    CTalkTurnMotion emotion;
    int32_t delayTimer = -1;
    int32_t delayedFace = 0;
};
