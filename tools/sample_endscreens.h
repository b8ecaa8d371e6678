// Sample data of the end-of-run screens: the game over, game clear and continue scripts and the
// sample character's continue and clear voices.
#pragma once

class CSampleDataBuilder;

void AddEndScreenSampleData(CSampleDataBuilder& data);
