// Sample data of the player card and the customise screens: the card part lists with their plate
// pictures, the title words, the card's info items, the customise texts, the top menu's list and
// the pictures and patterns the customise scene draws.
#pragma once

class CSampleDataBuilder;

void AddCustomizeSampleData(CSampleDataBuilder& data);
