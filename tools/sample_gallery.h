// Sample data of the gallery and its sound test: the extras lists ("GalleryList.csv",
// "SoundList.csv", "WinnerDemoList.csv") with pictures of two pages, a movie, the sound items,
// each way of unlocking and a name follower; the screens' texts; thumbnail sheets, the category
// column and the pictures (generated shapes); three voices of the sample fighter (tones).
#pragma once

class CSampleDataBuilder;

void AddGallerySampleData(CSampleDataBuilder& data);
