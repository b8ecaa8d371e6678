/*
 * Pumps and removes loop sinks; removal moves the last sink into the gap, so calling order may
 * change.
 */
#include "librariesandsdks/ggpo/poll.h"

void Poll::Unregister(IPollSink* sink)
{
    for (int i = 0; i < loopCount_;) {
        if (loopSinks_[i] == sink) {
            loopSinks_[i] = loopSinks_[--loopCount_];
        } else {
            ++i;
        }
    }
}

bool Poll::Pump()
{
    bool keepGoing = true;
    // The call stands left of && so that one sink's false does not skip the others.
    for (int i = 0; i < loopCount_; ++i) keepGoing = loopSinks_[i]->OnLoopPoll() && keepGoing;
    return keepGoing;
}
