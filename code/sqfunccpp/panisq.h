// The animation script API of the battle VM: table `tPAni` with the classes `CDat` (a loaded
// animation file), `CAnime` (one track of frame, jump, label, mode and sound tags) and
// `CAniManager` (named tracks updated and drawn together), and the constants `tPAniConst`.
#pragma once

#include "librariesandsdks/squirrel/squirrel.h"

void RegisterPAniScriptApi(HSQUIRRELVM vm);
