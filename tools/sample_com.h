// The sample fighter's computer-opponent scripts and the base script they share.
#pragma once

class CSampleDataBuilder;

// "data/_combase.txt" and the sample's "_com_0", "_com_9" and "_com_ranking_0" files.
void AddComSampleData(CSampleDataBuilder& data);
