// Sample data of the single-play result screen: its script "result_demo.txt", the number sheet,
// the two icon sheets and the sample fighter's mode face.
#pragma once

class CSampleDataBuilder;

void AddAcResultSampleData(CSampleDataBuilder& data);
