#include "code/scene/optioncs/optionpagehost.h"

namespace {
OptionPageHost g_host;
}  // namespace

OptionPageHost& GetOptionPageHost()
{
    return g_host;
}

void OpenOptionPage(int32_t pageKind, int32_t layer)
{
    g_host = OptionPageHost{1, pageKind, layer, 0, 0};
}

void OptionCS_Update()
{
    if (g_host.open == 0) return;
    // No page to show yet: the settings stand as they are and are accepted.
    g_host.done = 1;
    g_host.accepted = 1;
}

void OptionCS_ApplySettings() {}
void OptionCS_Render() {}

void OptionCS_Finalize()
{
    g_host.open = 0;
}
