/*
 * Holds one pad number for the run, shared by reference and -1 until written.
 */
#include "code/padinput/controllingpad.h"

int32_t& OnlineMenuControllingPad()
{
    static int32_t pad = -1;
    return pad;
}
