// Sample data of the options scene: the option text table (captions and value names of every row
// the pages read), the option help table and the category help texts.
#pragma once

class CSampleDataBuilder;

void AddOptionSampleData(CSampleDataBuilder& data);
