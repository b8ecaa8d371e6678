// The context of one kind that the calling thread reaches: the online context, a match session's
// context, the room's session client. A thread reaches the context bound to it, else the program's
// own, made on first use and kept to exit. The program has one of each; a test binds one per peer to
// run several peers in one process, and a thread the program starts binds its starter's.
//
// While a context other than the program's own is bound on some thread, a thread that has none bound
// is most likely one peer's thread that missed its binding, and the program's own context would hand
// it state that belongs to no peer, without an error. With the check on, that reach stops the
// program with a message that names the context.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

// On in debug builds, and wherever ZV_CONTEXT_CHECKS=1 (scripts/test sets it for every test run).
bool ContextChecksOn();
[[noreturn]] void FailUnboundContext(const char* context);

// `Context::kBoundContextName` names the context and its binding in the message.
template <class Context>
class ThreadBoundContext {
public:
    static Context& Current()
    {
        if (t_bound) [[likely]]
            return *t_bound;
        return Unbound();
    }

    // The context bound to the calling thread, null when it has none: what a thread it starts binds
    // to work on its starter's context.
    static Context* Bound() { return t_bound; }

    // Stops the program, with the check on, when a context other than the program's own is bound on
    // some thread: the calling thread, which has none bound, would otherwise reach the program's own.
    static void CheckUnboundReach()
    {
        if (ownBindings_.load(std::memory_order_relaxed) > 0 && ContextChecksOn())
            FailUnboundContext(Context::kBoundContextName);
    }

    static Context& Program()
    {
        static Context program;
        programAddress_.store(&program, std::memory_order_relaxed);
        return program;
    }

    // Binds the program's own context to the calling thread for the rest of the thread's life: for
    // the thread that reaches it so often that even the out-of-line reach of an unbound thread counts
    // (the game thread's battle). It is no context of its own, so it is never the check's cause.
    static void BindProgramForThread() { t_bound = &Program(); }

    // Binds a context to the calling thread for the binding's lifetime.
    class Binding {
    public:
        explicit Binding(Context& context) : Binding(&context) {}
        // A null context binds nothing: the thread keeps what it had (a thread started by one that
        // had none bound).
        explicit Binding(Context* context)
            : previous_(t_bound), own_(context && context != programAddress_.load(std::memory_order_relaxed))
        {
            if (own_) ownBindings_.fetch_add(1, std::memory_order_relaxed);
            if (context) t_bound = context;
        }
        ~Binding()
        {
            t_bound = previous_;
            if (own_) ownBindings_.fetch_sub(1, std::memory_order_relaxed);
        }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        Context* previous_;
        bool own_;
    };

private:
    // Out of line, so that the bound reach stays one thread-local read wherever it is inlined.
    [[gnu::noinline]] static Context& Unbound()
    {
        CheckUnboundReach();
        return Program();
    }

    static inline thread_local Context* t_bound = nullptr;
    // Bindings of contexts other than the program's own, live on any thread.
    static inline std::atomic<int> ownBindings_{0};
    static inline std::atomic<Context*> programAddress_{nullptr};
};

// A kind of context that a started thread takes from its starter (ContextTravelsToStartedThreads):
// what the starter has bound of it, and how a thread binds and lets go of that.
struct TravellingContextKind {
    void* (*bound)();
    void* (*bind)(void* context);
    void (*unbind)(void* binding);
};
// Adds a kind once; a kind added again is ignored.
void AddTravellingContextKind(const TravellingContextKind& kind);

// Held by a context of a kind that travels (a member): once one context of the kind has been made,
// every thread a part below it starts (the storefront's request workers) works on its starter's
// context of the kind, though that part cannot name it.
template <class Context>
struct ContextTravelsToStartedThreads {
    ContextTravelsToStartedThreads()
    {
        using Kind = ThreadBoundContext<Context>;
        static constexpr TravellingContextKind kKind{
            []() -> void* { return Kind::Bound(); },
            [](void* context) -> void* { return new typename Kind::Binding(static_cast<Context*>(context)); },
            [](void* binding) { delete static_cast<typename Kind::Binding*>(binding); },
        };
        AddTravellingContextKind(kKind);
    }
};

// The contexts of every travelling kind bound to the thread that made this record: what a thread
// it starts binds (a kind the starter had none of binds nothing).
class StarterContexts {
public:
    StarterContexts();

    // Binds the starter's contexts to the calling thread for the binding's lifetime.
    class Binding {
    public:
        explicit Binding(const StarterContexts& starter);
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        std::vector<std::pair<const TravellingContextKind*, void*>> bindings_;
    };

private:
    std::vector<std::pair<const TravellingContextKind*, void*>> contexts_;
};

// The routine of a thread the calling thread starts, run with the calling thread's travelling
// contexts bound.
template <class Routine>
auto OnStartersContexts(Routine routine)
{
    return [starter = StarterContexts(), routine = std::move(routine)]() mutable {
        StarterContexts::Binding binding(starter);
        routine();
    };
}
