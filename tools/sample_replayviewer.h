// Sample data of the replay viewer: its text table
// "System/str_jp/SceneReplayText.csv" (help lines, filter labels, questions, notices, kind
// captions and column headings).
#pragma once

class CSampleDataBuilder;

void AddReplayViewerSampleData(CSampleDataBuilder& data);
