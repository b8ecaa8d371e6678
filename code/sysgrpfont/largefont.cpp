/*
 * Negative types and types above 8 both fall through to 0.
 */
#include "code/sysgrpfont/largefont.h"

int GetLargeFontIndexForLanguage(int languageType)
{
    if (languageType == 0 || languageType == 1) return 2;
    return languageType >= 2 && languageType <= 8 ? 6 : 0;
}
