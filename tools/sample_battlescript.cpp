/*
 * Holds the battle's scripts as text and adds them to the sample data folder. The shared start-up
 * and standard tables go in once; the character's status, moves and commands go in under several
 * file names. In the scripts a command entry names a move, the move's functions set its pattern
 * and speed, and the move then names the next one, often through BattleCommon.ToNeutral. These
 * names have to match across the texts: a move named by a command or by BattleCommon must be a key
 * of the move table.
 */
#include "tools/sample_battlescript.h"

#include "tools/sample_com.h"
#include "tools/sampledata.h"

#include <string>

namespace {

// ToNeutral is the common way out of a move: it asks for the move named in NeutralMove. The moves
// call it through ::, which starts at the root table whatever `this` is. "Mv_Neutral" is also
// spelled out in the stick and command functions below, which don't read this field, so a rename
// has to be made there too.
constexpr const char* kBattleInit =
    "// Battle start-up: the table every move script shares.\n"
    "BattleCommon <- {\n"
    "  NeutralMove = \"Mv_Neutral\",\n"
    "  function ToNeutral() { BMvTbl.SetNextMoveTable(::BattleCommon.NeutralMove); }\n"
    "};\n";

// FinalizeToNeutral goes to neutral only when FromFinalize gives 0; for other values it leaves the
// next move alone. BattleCommon is looked up when the function runs, not when the script loads, so
// the start-up script need only have run by the first call. GetWallBoundVector answers -1, which
// is no set number in the sample's knock-back table (0, 1, 2 and 12).
constexpr const char* kBattleStd =
    "// The standard battle script: wall bounces and the standard move helpers.\n"
    "Battle_Std <- {\n"
    "  function GetWallBoundVector() { return -1; }\n"
    "  function FinalizeToNeutral() { if (BMvTbl.FromFinalize() == 0) ::BattleCommon.ToNeutral(); }\n"
    "};\n";

// Plain values with no functions. Running the script stores them in the root slot Battle_Status,
// so a second run, from whichever file, replaces the whole table instead of merging into it. One
// edit here changes three files: sample_status.txt and both sample_sc files.
constexpr const char* kStatus =
    "Battle_Status <- {\n"
    "  StartPosition = 320,\n"
    "  AttackRate = 105,\n"
    "  GuardRange = 48000,\n"
    "  VS_AtkVal = 25,\n"
    "  CP_VecMinus_Air = [{ num = 10, minus = 2 }, { num = 20, minus = 4 }],\n"
    "  ComboRate = 96,\n"
    "  HpDivValue = [10000, 0, 0, 0],\n"
    "  HpDivRatio = [100],\n"
    "  MvActionParam = [{ pos = 0, finishtype = 1, gaugeplusval = [100, 100, 100, 100] }],\n"
    "  KXT = { MaxKeepTime = 600 }\n"
    "};\n";

// Speeds count 128 to the pixel, and negative y is up: the jump starts at -2560 and gains 128 a
// frame, so it rises for 20 frames. SampleFollowStick changes the move only when the stick asks
// for a different one; otherwise a held stick would start the same move over and over. The
// grounded punches, the special and Liberate have no timer: they finish once CheckPattern reports
// "stand" ("crouch" for the crouching punch), so their animations must lead on to that pattern.
constexpr const char* kMoveTable =
    "// The move the held stick asks for on the ground: up jumps, down crouches, forward and back\n"
    "// walk, nothing stands. A ground move changes to it when it is not the move itself.\n"
    "function SampleStickMove() {\n"
    "  local d = BMvTbl.GetStickHold();\n"
    "  if (d >= 7) return \"Mv_Jump\";\n"
    "  if (d >= 1 && d <= 3) return \"Mv_Crouch\";\n"
    "  if (d == 6) return \"Mv_Walk\";\n"
    "  if (d == 4) return \"Mv_Back\";\n"
    "  return \"Mv_Neutral\";\n"
    "}\n"
    "// A free ground move first turns to face the opponent once it has passed to the other side\n"
    "// (a jump over it), so that forward still walks towards it.\n"
    "function SampleFollowStick(self) {\n"
    "  if (BMvTbl.CheckFurimuki()) BMvTbl.SetMuki(_Direction_Auto);\n"
    "  local next = ::SampleStickMove();\n"
    "  if (next != self) BMvTbl.SetNextMoveTable(next);\n"
    "}\n"
    "// The attacks clear the command input they were started by, so one press starts them once.\n"
    "@TABLE@ <- {\n"
    "  Mv_Neutral = {\n"
    "    function Init() { BMvTbl.SetPattern(\"stand\"); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); }\n"
    "    function Update() { ::SampleFollowStick(\"Mv_Neutral\"); }\n"
    "  },\n"
    "  // Walking: four pixels a frame forward, three back; holding back also guards.\n"
    "  Mv_Walk = {\n"
    "    function Init() { BMvTbl.SetPattern(\"walk\"); BMvTbl.SetVector({ x = 512, y = 0, addx = 0, addy = 0 }); }\n"
    "    function Update() { ::SampleFollowStick(\"Mv_Walk\"); }\n"
    "  },\n"
    "  Mv_Back = {\n"
    "    function Init() { BMvTbl.SetPattern(\"walk\"); BMvTbl.SetVector({ x = -384, y = 0, addx = 0, addy = 0 }); }\n"
    "    function Update() { ::SampleFollowStick(\"Mv_Back\"); }\n"
    "  },\n"
    "  Mv_Crouch = {\n"
    "    function Init() { BMvTbl.SetPattern(\"crouch\"); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); }\n"
    "    function Update() { ::SampleFollowStick(\"Mv_Crouch\"); }\n"
    "  },\n"
    "  // The jump: straight up, or forward or back with the stick; it falls back to the ground and\n"
    "  // stands.\n"
    "  Mv_Jump = {\n"
    "    function Init() {\n"
    "      local d = BMvTbl.GetStickHold();\n"
    "      BMvTbl.SetPattern(\"jump\");\n"
    "      BMvTbl.SetVector({ x = d == 9 ? 512 : d == 7 ? -384 : 0, y = -2560, addx = 0, addy = 128 });\n"
    "    }\n"
    "    function Update() { if (BMvTbl.GetMvStatus().isLanding) ::BattleCommon.ToNeutral(); }\n"
    "  },\n"
    "  // The crouching punch returns to crouching; the jumping punch falls on and stands on landing.\n"
    "  Mv_CrouchPunch = {\n"
    "    function Init() { BMvTbl.SetPattern(\"crouchpunch\"); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); BMvTbl.ClearCommand(); }\n"
    "    function FrameUpdate() { if (BMvTbl.CheckPattern(\"crouch\")) BMvTbl.SetFinalize(0); }\n"
    "    function Finalize() { BMvTbl.SetNextMoveTable(\"Mv_Crouch\"); }\n"
    "  },\n"
    "  Mv_JumpPunch = {\n"
    "    function Init() { BMvTbl.SetPattern(\"jumppunch\"); BMvTbl.ClearCommand(); }\n"
    "    function Update() { if (BMvTbl.GetMvStatus().isLanding) ::BattleCommon.ToNeutral(); }\n"
    "  },\n"
    "  // The punch raises the lessons' punch flag (3) while it runs.\n"
    "  Mv_Punch = {\n"
    "    function Init() { BMvTbl.SetPattern(\"punch\"); BMvTbl.SetMoveCode(1); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); BMvTbl.ClearCommand(); BMvTbl.SetTutoMvFlag(3); }\n"
    "    function FrameUpdate() { if (BMvTbl.CheckPattern(\"stand\")) BMvTbl.SetFinalize(0); }\n"
    "    function Finalize() { BMvTbl.SetTutoMvFlag(0); ::BattleCommon.ToNeutral(); }\n"
    "  },\n"
    "  // The special: its first use gives the character its extra gauge, and each use spends a stock\n"
    "  // pip of it (PP word 0) and moves its track (PP word 2); PP word 1 notes that it was made and\n"
    "  // lights one pip. The fighter leaves an after-image trail while it throws and glows a moment.\n"
    "  Mv_Shot = {\n"
    "    function Init() {\n"
    "      BMvTbl.SetPattern(\"shot\"); BMvTbl.SetMoveCode(2); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); BMvTbl.ClearCommand();\n"
    "      if (BMvTbl.GetPP(1) == 0) { BMvTbl.PcGauge_Set({ type = 2 }); BMvTbl.SetPP(1, 1); }\n"
    "      if (BMvTbl.GetPP(0) < 13) BMvTbl.AddPP(0, 1);\n"
    "      BMvTbl.SetPP(2, (BMvTbl.GetPP(2) + 10) % 60);\n"
    "      BMvEff.PcAfterImage_Set({ type = 1, range = 12, delay = 3, blendmode = 1, color = 0xC080C0FF });\n"
    "      BMvEff.PcAuraEffect_Set({ type = 0, time = 40, power = 0.8, blendmode = 1, delay = 20, color = 0xFF4080FF, colorB = 0xFF80C0FF });\n"
    "    }\n"
    "    // The throwing frame (frame 1) spawns the fireball (pattern 3); on its first tick the\n"
    "    // fireball gets a trailing ribbon drawn with its band picture (image 11). The ribbon is\n"
    "    // only drawn, so the battle state is untouched.\n"
    "    function FrameUpdate() {\n"
    "      local mv = BMvTbl.GetMvStatus();\n"
    "      if (mv.GetDataPattern() == 2 && mv.GetDataFrame() == 1 && mv.IsFrameUpdate()) {\n"
    "        local find = BMvCore.CFindObject();\n"
    "        for (local c = find.Get(-1); c.isdone(); c = find.Get(-1)) {\n"
    "          c.push();\n"
    "          if (BMvTbl.GetMvStatus().GetDataPattern() == 3) BMvEff.LinePrim_Set({ delay = 8, width = 10.0, drawtype = 1, parts = 11 });\n"
    "          c.pop();\n"
    "        }\n"
    "      }\n"
    "      if (BMvTbl.CheckPattern(\"stand\")) BMvTbl.SetFinalize(0);\n"
    "    }\n"
    "    function Finalize() { BMvEff.PcAfterImage_Clear(); ::BattleCommon.ToNeutral(); }\n"
    "  },\n"
    "  // Liberate: with at least half of its special gauge, the fighter gives the gauge up to a drain\n"
    "  // that empties it over the next frames; it strikes the throwing pose and returns to neutral.\n"
    "  Mv_Liberate = {\n"
    "    function Init() {\n"
    "      BMvTbl.SetPattern(\"shot\"); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); BMvTbl.ClearCommand();\n"
    "      BMvEff.Liberate_Set();\n"
    "    }\n"
    "    function FrameUpdate() { if (BMvTbl.CheckPattern(\"stand\")) BMvTbl.SetFinalize(0); }\n"
    "    function Finalize() { ::BattleCommon.ToNeutral(); }\n"
    "  },\n"
    "  // The throw: the grab box seizes an enemy in range; a spark shows at the grab and the battle\n"
    "  // stops for everyone but the thrower; the held fighter is carried in front each frame, then\n"
    "  // thrown into the launch vector with the camera on the thrower.\n"
    "  Mv_Throw = {\n"
    "    function Init() { BMvTbl.SetPattern(\"grab\"); BMvTbl.SetLP(0, 0); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); BMvTbl.ClearCommand(); }\n"
    "    function Update() {\n"
    "      local held = BMvTbl.GetLP(0);\n"
    "      if (held == 0) {\n"
    "        local target = BMvEff.CheckJudra({ src = [_Judra_Etc, 0, 1], dst = [_Judra_Kasanari, 0, 1],\n"
    "                                           flags = _HC_EnemyPc });\n"
    "        if (target.IsDone) {\n"
    "          local at = BMvEff.GetPointStatus({ target = target });\n"
    "          BMvEff.CreateObject({ start_pat = \"spark\", x = at.pos_x / 2, y = -100 * 128 });\n"
    "          BMvEff.CapturePlayer({ target = target });\n"
    "          BMvEff.SetStopTime({ time = 8 });\n"
    "          BMvTbl.SetLP(0, 1);\n"
    "        } else if (BMvTbl.CheckPattern(\"stand\")) {\n"
    "          BMvTbl.SetFinalize(0);\n"
    "        }\n"
    "        return;\n"
    "      }\n"
    "      BMvTbl.SetLP(0, held + 1);\n"
    "      BMvEff.ThrowParam({ x = 50, pattern = \"stand\", frame = 0 });\n"
    "      if (held >= 16) {\n"
    "        BMvEff.SetCamera_Focus({ charapos = 1, time = [4, 20, 8] });\n"
    "        BMvEff.ThrowRelease({ type = \"Launch\" });\n"
    "        // A landed throw breaks the thrown side's round-state gauge.\n"
    "        BMvEff.KXT_SetBreak(1, 120, 60);\n"
    "        BMvTbl.SetFinalize(0);\n"
    "      }\n"
    "    }\n"
    "    function Finalize() { ::BattleCommon.ToNeutral(); }\n"
    "  },\n"
    "  // Hit reactions: the knock-back a hit asked for takes effect here, each step of it again;\n"
    "  // when it has run out its vector status names the move after it (neutral by default). Leaving\n"
    "  // the reaction ends the knock-back, and with it the combo against the fighter.\n"
    "  Mv_Bound = {\n"
    "    function Init() { BtlMvStd.SetBoundStatus(); }\n"
    "    function Finalize() {\n"
    "      if (BMvTbl.GetMvRoundStatus().isMyKo) BMvTbl.SetNextMoveTable(\"Mv_Down\");\n"
    "      else BtlMvStd.SetBoundFinalize();\n"
    "    }\n"
    "    function LastUpdate() { BtlMvStd.ClearBound(); }\n"
    "  },\n"
    "  // Knocked out: the fighter stays down and, once it has fallen, ends its round.\n"
    "  Mv_Down = {\n"
    "    function Init() { BMvTbl.SetPattern(\"down\"); BMvTbl.SetVector({ x = 0, y = 0, addx = 0, addy = 0 }); BMvTbl.SetLP(0, 0); }\n"
    "    function Update() { if (BMvTbl.AddLP(0, 1) == 40) BMvTbl.SetRoundEnd(); }\n"
    "  },\n"
    "  // The round's result: the winner's motion, or the other's at a time-up; each ends the round\n"
    "  // for its fighter when it has played.\n"
    "  function GetResultMvName() { return BMvTbl.GetMvRoundStatus().WinType == 1 ? \"Mv_Win\" : \"Mv_Lose\"; }\n"
    "  Mv_Win = {\n"
    "    function Init() { BMvTbl.SetPattern(\"win\"); BMvTbl.SetLP(0, 0); }\n"
    "    function Update() { if (BMvTbl.AddLP(0, 1) == 40) BMvTbl.SetRoundEnd(); }\n"
    "  },\n"
    "  Mv_Lose = {\n"
    "    function Init() { BMvTbl.SetPattern(\"stand\"); BMvTbl.SetLP(0, 0); }\n"
    "    function Update() { if (BMvTbl.AddLP(0, 1) == 40) BMvTbl.SetRoundEnd(); }\n"
    "  },\n"
    "  Mv_Guard = {\n"
    "    function Init() { BtlMvStd.SetGuardStatus(); }\n"
    "    function Finalize() { BtlMvStd.SetGuardFinalize(); BtlMvStd.ClearGuard(); }\n"
    "  }\n"
    "};\n";

// The sample character's skill commands, each taken from a free ground move (standing, walking,
// crouching) or, for the jumping punch, from the jump: the special (236 + A) before the punches on
// A (crouching, jumping or standing by the stance), so the special wins when both commands end on
// the same press; Liberate (214 + B, with half a gauge) before the throw on B.
constexpr const char* kCommandTable =
    "function SampleFromFreeMove() {\n"
    "  foreach (name in [\"Mv_Neutral\", \"Mv_Walk\", \"Mv_Back\", \"Mv_Crouch\"]) {\n"
    "    if (BCMDTbl.CheckMoveName(name)) return 1;\n"
    "  }\n"
    "  return 0;\n"
    "}\n"
    "SAMPLE_CommandTable <- [\n"
    "  { num = 10, name = \"shot\", command = \"236A\", posstatus = _PosState_Ground,\n"
    "    Check = function() { return ::SampleFromFreeMove(); },\n"
    "    UpdateTable = { name = \"Mv_Shot\" } },\n"
    "  { num = 2, name = \"crouchpunch\", command = \"A\", posstatus = _PosState_Crouch,\n"
    "    Check = function() { return ::SampleFromFreeMove(); },\n"
    "    UpdateTable = { name = \"Mv_CrouchPunch\" } },\n"
    "  { num = 3, name = \"jumppunch\", command = \"A\", posstatus = _PosState_Air,\n"
    "    Check = function() { return BCMDTbl.CheckMoveName(\"Mv_Jump\"); },\n"
    "    UpdateTable = { name = \"Mv_JumpPunch\" } },\n"
    "  { num = 1, name = \"punch\", command = \"A\", posstatus = _PosState_Stand,\n"
    "    Check = function() { return ::SampleFromFreeMove(); },\n"
    "    UpdateTable = { name = \"Mv_Punch\" } },\n"
    "  { num = 30, name = \"liberate\", command = \"214B\", posstatus = _PosState_Stand,\n"
    "    Check = function() { return ::SampleFromFreeMove() && BMvEff.Liberate_OK(); },\n"
    "    UpdateTable = { name = \"Mv_Liberate\" } },\n"
    "  { num = 20, name = \"throw\", command = \"B\", posstatus = _PosState_Stand,\n"
    "    Check = function() { return ::SampleFromFreeMove(); },\n"
    "    UpdateTable = { name = \"Mv_Throw\" } },\n"
    "];\n";

// The move table under the given root name.
std::string MoveTable(const std::string& name)
{
    // A copy, so the constant keeps its mark and can be filled in again under another name.
    std::string text = kMoveTable;
    const std::string mark = "@TABLE@";
    // Only the first mark is replaced, and the text has just one, at the table's assignment:
    // "@TABLE@ <- {" becomes "SAMPLE_MoveTable <- {". The mark must stay in the text, since
    // replace throws std::out_of_range when find returns npos. The stick functions stand outside
    // the table, so they keep their names in each copy.
    text.replace(text.find(mark), mark.size(), name);
    return text;
}

}  // namespace

void AddBattleScriptSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("script/Battle_Init.txt", kBattleInit);
    data.AddLooseText("script/Battle_Std.txt", kBattleStd);
    AddComSampleData(data);
    data.AddLooseText("data/sample/sample_status.txt", kStatus);
    // In the throw, down, win and lose moves, LP word 0 is a counter that Init resets; without
    // that a move could start from an old count. For the throw, 0 means nobody is held; the grab
    // sets 1, each later update adds 1, and the update that reads 16 releases the fighter. The
    // other three compare the count with == 40, so SetRoundEnd is called once, not on each update
    // after that.
    data.AddLooseText("data/sample/sample_mv.txt", MoveTable("sample_MoveTable"));
    // The same scripts under the names match preparation builds: ordinary (0) and boss (9) files,
    // the move table under the name it looks up (the short name in capitals).
    for (const char* variant : {"0", "9"}) {
        // Gives sample_sc_0.txt and sample_sc_9.txt; the variants differ in file name only, as the
        // three texts are the same for both.
        data.AddLooseText(std::string("data/sample/sample_sc_") + variant + ".txt", kStatus);
        // Names are case-sensitive in the script language, so SAMPLE_MoveTable and the
        // sample_MoveTable above are separate tables, and a lookup of one doesn't find the other.
        // In Mv_Shot, PP word 0 goes up by one a use and stops at 13, while PP word 2 steps by 10
        // and returns to 0 after 50.
        data.AddLooseText(std::string("data/sample/sample_mv_") + variant + ".txt", MoveTable("SAMPLE_MoveTable"));
        // List order, not `num`, settles which entry comes first. Check limits the ground commands
        // to four free moves, so these commands can't cut an attack short. Liberate also asks
        // Liberate_OK: on 214 + B with too little gauge its Check fails, and the same press can
        // still start the throw, which wants only B. The root name is already in capitals, so no
        // mark is filled in here.
        data.AddLooseText(std::string("data/sample/sample_cmd_") + variant + ".txt", kCommandTable);
    }
    // The same command text once more, under the name without a variant, so the three files stay
    // alike.
    data.AddLooseText("data/sample/sample_cmd.txt", kCommandTable);
}
