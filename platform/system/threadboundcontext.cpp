/*
 * Carries a thread's bound contexts over to the threads it starts, through one process-wide list
 * of kinds. StarterContexts must be made on the starting thread, where it asks each kind what is
 * bound; its Binding is then made on the new thread. Only plain pointers are kept, so the contexts
 * must outlive that thread's work.
 */
#include "platform/system/threadboundcontext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The travelling kinds, in the order they were added; kinds live as long as the program.
struct TravellingKinds {
    std::mutex mutex;
    std::vector<const TravellingContextKind*> kinds;
};

TravellingKinds& Travelling()
{
    // Built on the first call, so a context constructed during static initialisation can already
    // register its kind.
    static TravellingKinds travelling;
    return travelling;
}

}  // namespace

bool ContextChecksOn()
{
#ifndef NDEBUG
    return true;
#else
    // Read once; changing the variable later has no effect.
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

void AddTravellingContextKind(const TravellingContextKind& kind)
{
    TravellingKinds& travelling = Travelling();
    std::lock_guard lock(travelling.mutex);
    // Kinds are compared by address: each context type has one static kind, so its second context
    // adds nothing.
    for (const TravellingContextKind* added : travelling.kinds) {
        if (added == &kind) return;
    }
    travelling.kinds.push_back(&kind);
}

StarterContexts::StarterContexts()
{
    TravellingKinds& travelling = Travelling();
    std::lock_guard lock(travelling.mutex);
    for (const TravellingContextKind* kind : travelling.kinds) {
        if (void* context = kind->bound()) contexts_.emplace_back(kind, context);
    }
}

StarterContexts::Binding::Binding(const StarterContexts& starter)
{
    // With the room reserved, storing a fresh binding cannot fail on allocation and lose it.
    bindings_.reserve(starter.contexts_.size());
    for (const auto& [kind, context] : starter.contexts_) bindings_.emplace_back(kind, kind->bind(context));
}

StarterContexts::Binding::~Binding()
{
    // Let go in the reverse order, so each kind's previous binding comes back as it was.
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) it->first->unbind(it->second);
}
