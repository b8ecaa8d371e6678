// Starting a replay's playback from the front end: a replay file of "./Replay" is read into the
// replay control, its header is checked against the game's tables, and the battle is set up from
// it (sides, rules, music) before the versus screen and battle load scene plays it.
#pragma once

#include <array>

#include <string>

struct REPLAY_FILE_HEADER;

// Why a header cannot be played: empty when it can. Characters must be living entries of the
// character table, colours 0-49, the stage an entry of the stage list and the music an entry of
// the music table.
std::string CheckReplayHeaderTables(const REPLAY_FILE_HEADER& header);

// Reads "./Replay/<name>" into the replay control. False (logged, the control's replay left as it
// was) for a name that is not a plain file name, a file that cannot be read or is damaged, or a
// header naming something the game does not have.
bool LoadReplayForPlayback(const std::string& name);

// The playback set-up: cursors reset, each side's character and colour from the header, the
// rules from the header, the replay mode 2, play type versus player, then the versus screen and
// battle load scene with a fresh entry.
void SetupBattleFromReplay();
// The set-up of a match as the versus screen decided it: while recording, the replay starts afresh
// and keeps the stage, music, both sides' set-up and the rules; a played replay gives its own
// stage and music back. `customColours` holds each side's edited colour definition, kept for a
// side whose colour number is 42 or above.
void SyncReplayMatchSetup(int32_t& stage, int32_t& music, const std::array<std::array<uint32_t, 8>, 2>* customColours = nullptr);
// The end of a replay's playback (the after-battle screens leave it): the replay control is
// emptied and rests in recording again, so the next local battle records.
void EndReplayPlayback();
