// Sample data of the boot screen: the logo table (Japanese and English sections) and its two
// generated logo pictures.
#pragma once

class CSampleDataBuilder;

void AddBootSampleData(CSampleDataBuilder& data);
