// The GL context of the main window passes between the threads that draw: the main thread while
// it starts up and while it applies a display-mode change, the game thread in every frame. A GL
// context can be current on one thread only, so each user takes it and gives it back.
#pragma once

namespace host {

// Gives the context current on the calling thread up, remembering it for the next AcquireGlContext.
// Nothing when no context is current.
void ReleaseGlContext();

// Makes the remembered context current on the calling thread (nothing when it is already current
// there, or none is remembered).
void AcquireGlContext();

}  // namespace host
