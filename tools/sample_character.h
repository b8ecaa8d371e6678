// The sample character of the sample data folder.
#pragma once

class CSampleDataBuilder;

// "data/sample/sample.txt" with its hit-box file "sample.dat" and sprite container "sample.pic":
// a small figure in a palette of blues, standing (pattern 0, "stand": four frames looping) and
// punching (pattern 1, "punch": a swing sound, three frames with an attack box, then back to
// standing), throwing
// (pattern 2, "shot", whose second frame spawns the projectile of pattern 3, "fireball") and
// parrying (pattern 4, "parry": a catch box in front), a hit spark (pattern 5, "spark") and a
// grab (pattern 6, "grab": a grab box in front on its middle frame). Its
// images are palette-indexed; the container's shared palette is the figure's colours. The same
// figure is the character's online avatar ("grpdat/Network/new/avater/ava_sample.txt").
void AddCharacterSampleData(CSampleDataBuilder& data);
