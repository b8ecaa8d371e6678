// The network dialog tables: "grpdat/Network/csv/dialog.csv" (194 numbered rows: start choice,
// dialog type, key-guide kind, two message lines) and "dialog_key.csv" (25 key-guide texts).
#pragma once

#include "tools/sampledata.h"

void AddNetworkDialogSampleData(CSampleDataBuilder& data);
