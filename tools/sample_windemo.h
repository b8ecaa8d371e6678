// The sample data of the win demo: the win-message table and its lot script, the sample fighter's
// win quotes (text form) and the fallback folder's quotes with their CSV companion, the picture
// font and line pictures, the demo scripts, the card and results textures, the quote voices and the
// demo's music.
#pragma once

class CSampleDataBuilder;

void AddWinDemoSampleData(CSampleDataBuilder& data);
