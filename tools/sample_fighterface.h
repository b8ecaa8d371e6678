// The sample fighter's pictures as the menus show him: his face, and the place of a fighter the
// grid holds no one for.
#pragma once

struct PixelCanvas;

// The sample fighter's face in the `size` square at (x, y): dark hair, the blue headband of his
// first colour, eyes and a set mouth, turned to the right (or to the left when `facingLeft`).
// `shade` 0-255 darkens the whole face (255 as he is).
void DrawSampleFighterFace(PixelCanvas& canvas, int x, int y, int size, bool facingLeft = false, int shade = 255);
// An empty place of a fighter grid in the `size` square at (x, y): a dark head-and-shoulders
// silhouette with a question mark.
void DrawUnknownFighter(PixelCanvas& canvas, int x, int y, int size);
