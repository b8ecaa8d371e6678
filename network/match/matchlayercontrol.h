// The match layer's words around one battle that the front end reads and writes: the end request
// an online end menu leaves for the session (1 go on with the series, 2 back, 3 stop), the battle
// counter of the session, and the synchronised start of both members. The match layer agrees the
// start moment (state 2) when the two members' sessions keep a common clock; without one the
// versus screen starts at once after the start exchange.
#pragma once

#include <atomic>
#include <cstdint>

struct MatchLayerControl {
    static constexpr int32_t kSyncNone = 1, kSyncAgreed = 2, kSyncStarted = 3;

    std::atomic<int32_t> endRequest{0};
    std::atomic<int32_t> battleCounter{0};
    std::atomic<int32_t> syncStartState{kSyncNone};
    // The agreed start moment on the host's performance counter (state 2).
    std::atomic<int64_t> syncStartMoment{0};
};
// The calling thread's match session context's (MatchSessionContext).
MatchLayerControl& GetMatchLayerControl();

// The synchronised start, once a frame while the members wait for it: true while the start is
// still to come (no start set up, or the agreed moment more than a frame away); with less than a
// frame left it sleeps out the rest, marks the start and answers false; false once started.
bool WaitSyncStart();
// The versus screen's start: a start moment the match layer never agreed counts as reached; an
// agreed one is waited for. True once the start is reached.
bool ReachSyncStart();
// Agrees a start moment `microseconds` from now (the match layer's call).
void AgreeSyncStart(int64_t microseconds);
