/*
 * Keeps one progress record, built on first use, for all callers.
 */
#include "code/scene/story/storyprogress.h"

StoryProgress& GetStoryProgress()
{
    static StoryProgress progress;
    return progress;
}
