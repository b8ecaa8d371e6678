/*
 * Supplies the computer opponent's scripts as Squirrel text: one base script with shared helpers,
 * and three fighter scripts made from a single template that differ only in three numbers. Each
 * fighter script fills the root table's global_com_tmp slot with a guard value and a skill list.
 * Most skills carry a checkfunc that returns a weight, or 0 when its condition does not hold.
 * Those functions call helpers from the base script, so it must have run before they do.
 */
#include "tools/sample_com.h"

#include <string>

#include "tools/sampledata.h"

namespace {

// The base script: shared helpers and the function that drops the temporary table once a com
// file has been read.
constexpr const char* kComBase =
    "// The computer opponent's base script.\n"
    "ComBase <- { Level = 0 };\n"
    "function ComBase_GlobalComTmp_Delete() {\n"
    "  if (\"global_com_tmp\" in getroottable()) delete ::global_com_tmp;\n"
    "}\n"
    "// Weight helpers of the sample scripts.\n"
    "function ComBase_Near(s, len) { return s.GetELenX() < len; }\n"
    "function ComBase_Free(s) { return s.IsPMoveable() != 0; }\n";

// The sample fighter's repertoire. The special that throws the projectile is command 10 of the
// fighter's command list; the reversal names group 1, table 1, entry 100.
std::string SampleCom(int guard, int pokeWeight, int shotWeight)
{
    // The distance tests split the weights into bands. Below 20000 poke and combo can both return
    // a weight, from 20000 to 29999 poke and jumpin, from 30000 to 39999 walk and jumpin, and from
    // 40000 up walk, shot and jumpin. ComBase_Near compares with a strict less-than, so exactly
    // 30000 counts as far: poke gives 0 and walk gives 40. The lines starting with slashes are
    // script comments, so their newline must stay or the script line after them would be
    // swallowed.
    std::string s =
        "// The sample fighter played by the computer.\n"
        "global_com_tmp <- {\n"
        "  guardavg = " + std::to_string(guard) + ",\n"
        "  skill_list = [\n"
        "    // The idle skill: stand and watch, then draw again.\n"
        "    { tag = \"idle\", move_list = [ { tag = \"stand\", stick = 0, wait = 10, flags = _eCMF_MoveEnd } ] },\n"
        "    // Walk in while far away.\n"
        "    { tag = \"walk\", lotwait = 20,\n"
        "      checkfunc = function() { local s = BCom.GetStatus(); return ComBase_Free(s) && !ComBase_Near(s, 30000) ? 40 : 0; },\n"
        "      move_list = [ { tag = \"forward\", stick = 6, wait = [20, 20], flags = _eCMF_StickHold | _eCMF_MoveEnd } ] },\n"
        "    // A poke up close.\n"
        "    { tag = \"poke\", lotwait = 30, lotfailedavg = 10,\n"
        "      checkfunc = function() { local s = BCom.GetStatus(); return ComBase_Free(s) && ComBase_Near(s, 30000) ? " +
        std::to_string(pokeWeight) + " : 0; },\n"
        "      move_list = [ { tag = \"jab\", button = _eComButton_A, wait = 20, flags = _eCMF_MoveEnd } ] },\n"
        "    // A combo: the second hit only when the first connected, the special on a cancel.\n"
        "    { tag = \"combo\", flags = _eComSkillType_NoInterrupt, lotwait = 60,\n"
        "      checkfunc = function() { local s = BCom.GetStatus(); return ComBase_Free(s) && ComBase_Near(s, 20000) ? 30 : 0; },\n"
        "      move_list = [\n"
        "        { tag = \"first\", button = _eComButton_A, wait = 16, flags = _eCMF_HitNext | _eCMF_MoveEnd },\n"
        "        { tag = \"second\", button = _eComButton_B, wait = 16, flags = _eCMF_CancelNext | _eCMF_ThroughEnd | _eCMF_MoveEnd },\n"
        "        { tag = \"finish\", sp_skill = 10, wait = 30, flags = _eCMF_MoveEnd } ] },\n"
        "    // An anti-air against a jump-in; it may cut into a running skill.\n"
        "    { tag = \"antiair\", flags = _eComSkillType_Interrupt,\n"
        "      checkfunc = function() { local s = BCom.GetStatus();\n"
        "        return ComBase_Free(s) && s.CheckPosState_Enemy(_PosState_Air) && ComBase_Near(s, 40000) ? 80 : 0; },\n"
        "      move_list = [ { tag = \"upper\", stick = 3, button = _eComButton_C, wait = 20, flags = _eCMF_MoveEnd } ] },\n"
        "    // The projectile from afar.\n"
        "    { tag = \"shot\", lotwait = 90,\n"
        "      checkfunc = function() { local s = BCom.GetStatus(); return ComBase_Free(s) && !ComBase_Near(s, 40000) ? " +
        std::to_string(shotWeight) + " : 0; },\n"
        "      move_list = [ { tag = \"throw\", sp_skill = 10, wait = 40, flags = _eCMF_MoveEnd } ] },\n"
        "    // A jump-in with the stick held, the kick held until landing.\n"
        "    { tag = \"jumpin\", lotwait = 120,\n"
        "      checkfunc = function() { local s = BCom.GetStatus(); return ComBase_Free(s) && !ComBase_Near(s, 20000) ? 20 : 0; },\n"
        "      move_list = [\n"
        "        { tag = \"jump\", stick = 9, wait = 12, flags = _eCMF_StickHold | _eCMF_AirNext },\n"
        "        { tag = \"kick\", stick = -65536, button = _eComButton_B, wait = 30, flags = _eCMF_ButtonHold | _eCMF_GroundEnd | _eCMF_MoveEnd } ] },\n"
        "    // Under attack: queue the reversal and go back to idle.\n"
        "    { tag = \"reversal\", flags = _eComSkillType_Interrupt, lotwait = 180, lotfailedavg = 50,\n"
        "      checkfunc = function() { return BCom.GetStatus().IsPBound() == 1 ? 20 : 0; },\n"
        "      updatefunc = function() { BCom.SetReversalID(101100); BCom.Move_End(0); },\n"
        "      move_list = [ { tag = \"buffer\", wait = 1 } ] },\n"
        "    // Now and then wait a little longer.\n"
        "    { tag = \"pause\", lotwait = 40,\n"
        "      checkfunc = function() { return 10; },\n"
        "      move_list = [ { tag = \"still\", wait = [10, 30], flags = _eCMF_MoveEnd } ] },\n"
        "  ]\n"
        "};\n";
    // With the arguments 60, 50 and 30 the text holds guardavg = 60, a poke that returns 50 and a
    // shot that returns 30 when their conditions hold. The other weights are fixed in the template
    // and change for all variants at once.
    return s;
}

}  // namespace

// All variants assign the same global_com_tmp slot, so running a second one replaces the table of
// the first unless it has been picked up before.
void AddComSampleData(CSampleDataBuilder& data)
{
    // The template calls ComBase_Near and ComBase_Free by name, so renaming either here without
    // changing the template breaks the checkfuncs of all three fighter files.
    data.AddLooseText("data/_combase.txt", kComBase);
    // The arguments are guard, poke weight and shot weight, in that order. The combo stays at 30
    // throughout, so up close the poke outweighs it here with 50 and in the boss file with 40, but
    // not in the ranking file with 25.
    data.AddLooseText("data/sample/sample_com_0.txt", SampleCom(60, 50, 30));
    // The boss variant guards more and throws more projectiles.
    data.AddLooseText("data/sample/sample_com_9.txt", SampleCom(90, 40, 50));
    // The computer of score attack, time attack and survival: a course is meant to be played
    // through, so it guards now and then and pokes less than the arcade's.
    data.AddLooseText("data/sample/sample_com_ranking_0.txt", SampleCom(30, 25, 20));
}
