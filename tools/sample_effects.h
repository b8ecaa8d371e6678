// The battle's common effect data and the effect tables of the sample data folder.
#pragma once

class CSampleDataBuilder;

// "data/common/common.dat": the common effects (hit marks in patterns 28-31, the clash spark
// "Eff_Sousai" in pattern 32 and a dust puff "Eff_Dust" in 33); "data/BoundEff.txt": one bound
// effect (entry 1, sparks of the dust puff and a red-blue blend); "data/Sample/_string.txt": the
// sample character's numbered texts.
void AddEffectSampleData(CSampleDataBuilder& data);
