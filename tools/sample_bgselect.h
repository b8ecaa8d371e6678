// Sample data of the stage and BGM select panel and of the colour edit: the BGM list (one name
// wider than the panel row, one section without a track number), the panel's help texts and the
// colour-edit information of the sample character.
#pragma once

class CSampleDataBuilder;

void AddBgSelectSampleData(CSampleDataBuilder& data);
