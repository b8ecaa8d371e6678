// Sample data of replay viewing: the pause menu's row definitions and a replay folder with a
// sub-folder, replays with upper- and lower-case extensions, one of another version and a file
// that is not a replay.
#pragma once

class CSampleDataBuilder;

void AddReplayViewSampleData(CSampleDataBuilder& data);
// The pause menu's row definitions alone.
void AddPauseMenuSampleData(CSampleDataBuilder& data);
