/*
 * Owns the one scene record, built on first use and shared by reference.
 */
#include "code/sceneproc/framework/scenestate.h"

SceneState& GetSceneState()
{
    static SceneState state;
    return state;
}
