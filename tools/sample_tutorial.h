// The sample lessons: the common tutorial course, a mission course for the sample fighter, a
// score-attack course with success functions, and the extended-string lists their texts name.
#pragma once

class CSampleDataBuilder;

void AddTutorialSampleData(CSampleDataBuilder& data);
