/*
 * Holds the one VsScreenEntryWords object and hands out a reference.
 */
#include "code/scene/frontend.h"

namespace {

VsScreenEntryWords g_vsScreenEntryWords;

}  // namespace

VsScreenEntryWords& GetVsScreenEntryWords() { return g_vsScreenEntryWords; }
