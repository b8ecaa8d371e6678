// The online menu widgets' part of the resource groups: the holder's loads and releases fill and
// empty the widget kit's animation managers, header sets and shared sheets through these steps;
// the card popups are given the card cache. The front end installs them with its scenes; the holder
// knows only its hooks, so it stays below the screens these steps reach.
#pragma once

// Installs the widgets' group steps into the holder's module hooks (once; later calls do nothing).
void InstallNetworkWidgetResourceSteps();
