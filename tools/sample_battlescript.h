// The battle scripts of the sample data folder, written in the script language against the bound
// battle tables: the two common battle scripts, the computer opponent's base script, and the
// sample character's status script and move table.
#pragma once

class CSampleDataBuilder;

// "script/Battle_Init.txt", "script/Battle_Std.txt", "data/_combase.txt",
// "data/sample/sample_status.txt" and "data/sample/sample_mv.txt" (table "sample_MoveTable":
// Mv_Neutral, Mv_Walk, Mv_Back and Mv_Crouch following the stick, Mv_Jump, Mv_Punch on the punch
// pattern returning to Mv_Neutral, Mv_Throw grabbing an enemy in range, carrying it and throwing it
// into the launch vector, Mv_Shot on the shot pattern, the hit and guard reactions and the result
// motions) and "data/sample/sample_cmd.txt" (list "SAMPLE_CommandTable": 236A the shot, A the
// punch, B the throw); match preparation's variants name the table "SAMPLE_MoveTable".
void AddBattleScriptSampleData(CSampleDataBuilder& data);
