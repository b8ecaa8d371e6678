// Sample ".pat" animations and shader effect files of the sample data folder.
#pragma once

class CSampleDataBuilder;

// "grpdat/Announce/round_d00.pat" and "grpdat/Announce/round_tutorial00.pat": an emblem that
// grows in, spins and fades out over the patterns "round00" to "round03", with a ring and a
// donut shape round it. Played as frames of 0.25 s each, jumping back to the first.
// Also the effect files under "Shader/" that the shader technique table opens.
void AddPatSampleData(CSampleDataBuilder& data);
