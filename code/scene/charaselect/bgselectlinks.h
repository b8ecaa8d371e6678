// What the stage and music select panel takes from the program: the stage list's select order and
// records, the characters' stage music, the battle status, and in an online room the shared
// choice the room keeps and the room's send of the local choice.
#pragma once

// Installs the program's links into the panel (program start-up).
void InstallBgSelectLinks();
