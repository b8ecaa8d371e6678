// The front end's scenes as the scene switch runs them: boot screens, title, main menu, developer
// mode list and splash register their frame functions here.
#pragma once

void RegisterFrontEndScenes();
