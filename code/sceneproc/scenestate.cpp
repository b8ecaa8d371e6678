/*
 * Holds one scene state, built on first use and shared by reference.
 */
#include "code/sceneproc/scenestate.h"

SceneState& GetSceneState()
{
    static SceneState state;
    return state;
}
