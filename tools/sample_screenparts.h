// Sample data of the shared screen parts: the system strings, the system window sheets (generated
// images with a distinct colour in every rectangle the window drawers cut), the button and key-cap
// sheets, the cursor animation and the now-loading animation.
#pragma once

class CSampleDataBuilder;

void AddScreenPartSampleData(CSampleDataBuilder& data);
