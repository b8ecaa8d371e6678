// Sample data of the move lists: the command definitions (palette and texts), the shared list
// "basic" and the sample character's list, and the monitor sheet of stick and button icons.
#pragma once

class CSampleDataBuilder;

void AddCommandListSampleData(CSampleDataBuilder& data);
