// Sample data of training: the training menu definition and the training command lists (the
// common one and the sample character's, which renames, removes and adds entries).
#pragma once

class CSampleDataBuilder;

void AddTrainingSampleData(CSampleDataBuilder& data);
