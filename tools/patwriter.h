// Writer of ".pat" pattern-animation files, for tests and the sample data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/formats/panifile.h"

class CPatWriter {
 public:
  CPatWriter();

  // The shape table ("VEST" with names); records of 16 words.
  void AddShapes(std::span<const CPaniShape> shapes, std::span<const std::string> names);
  // The shape table with the one plain quad "DefaultRect".
  void AddDefaultRectShape();
  // A texture page with a raw A8R8G8B8 image of width x height (none when argb is empty).
  void AddPage(int32_t number, const std::string& name, int32_t pageWord, int32_t width,
               int32_t height, std::span<const uint32_t> argb);
  // A part; shapeIndex selects its shape record ("PPPP").
  void AddPart(int32_t id, const CPaniPart& part, int32_t shapeIndex = 0);
  // A pattern with every placement it holds.
  void AddPattern(int32_t index, const CPaniPattern& pattern);

  // The file's bytes, ended by "_END".
  std::vector<uint8_t> Finish() const;
  bool WriteFile(const std::string& path) const;

 private:
  void Tag(const char (&t)[5]);
  void I32(int32_t v);
  void F32(float v);
  void Name32(const std::string& s);
  std::vector<uint8_t> bytes_;
};
