// The font slot of large texts for the language type of font slot 0: 2 for the types 0-1, 6 for
// 2-8, else 0.
#pragma once

int GetLargeFontIndexForLanguage(int languageType);
