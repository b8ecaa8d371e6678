// Writer of sprite containers ("PIC Slicer3"), and a packer that cuts palette-indexed images
// into one-tile-wide vertical runs on 256 x 256 pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/formats/picslcfiles.h"

struct PicslcChunkDesc {
  int canvasX = 0, canvasY = 0;  // on the canvas, origin of the character at (128, 224)
  int width = 0, height = 0;
  int pageX = 0, pageY = 0, page = 0;
  uint8_t flag = 0;
  std::vector<uint8_t> pixels;   // width x height x bytes per pixel of the image type
};

struct PicslcImageDesc {
  int number = 0;
  std::string name;
  int32_t type = 0;
  int32_t bitsPerPixel = 8;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<CSpritePaletteEntry> palette;  // 256 entries for types 2 and 4, 1 for type 3
  std::vector<PicslcChunkDesc> chunks;
};

struct PicslcFileDesc {
  CSpritePalette sharedPalette{};
  int32_t lastPage = 0;
  int32_t tileSize = 32;
  std::vector<PicslcImageDesc> images;
};

std::vector<uint8_t> WritePicslcFile(const PicslcFileDesc& desc);

// Cuts images of palette indices into vertical runs of tile-wide columns (rows of index 0 above
// and below the drawn part are left out) and packs them onto pages.
class CPicslcPacker {
 public:
  explicit CPicslcPacker(int tileSize = 32) : tileSize_(tileSize) { desc_.tileSize = tileSize; }
  // `pixels` holds width x height indices; the image's top-left lies at canvas (left, top).
  void AddIndexedImage(int number, const std::string& name, int left, int top, int width, int height,
                       const std::vector<uint8_t>& pixels);
  PicslcFileDesc& Desc() { return desc_; }

 private:
  int tileSize_;
  int page_ = 0, pageX_ = 0, pageY_ = 0;
  PicslcFileDesc desc_;
};
