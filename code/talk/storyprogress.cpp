/*
 * Hands callers one shared StoryProgress, constructed on the first call.
 */
#include "code/talk/storyprogress.h"

StoryProgress& GetStoryProgress()
{
    static StoryProgress progress;
    return progress;
}
