#include "platform/system/threadboundcontext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ContextChecksOn()
{
#ifndef NDEBUG
    return true;
#else
    static const bool on = [] {
        const char* value = std::getenv("ZV_CONTEXT_CHECKS");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
#endif
}

void FailUnboundContext(const char* context)
{
    std::fprintf(stderr,
                 "A thread with no %s bound reached the program's own while another thread has one of its "
                 "own bound: bind the peer's context on this thread.\n",
                 context);
    std::abort();
}
