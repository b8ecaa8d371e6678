// The versus screen's presentation script and the versus music.
#pragma once

class CSampleDataBuilder;

void AddVsScreenSampleData(CSampleDataBuilder& data);
