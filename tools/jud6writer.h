// Writer of hit-box data files ("Judra6DataFile"): a tag-level writer, and whole patterns written
// in pooled form ("PDS2" with exact pool sizes) from frame descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytestream.h"
#include "librariesandsdks/dxtools/formats/jud6files.h"

class CJudraFileWriter {
 public:
  CJudraFileWriter();  // writes the signature and "_STR"
  CJudraFileWriter& Tag(const char* tag);  // four bytes, as written
  CJudraFileWriter& Word(int64_t value);
  CJudraFileWriter& Float(float value);
  CJudraFileWriter& Bytes(const void* data, size_t count);
  std::vector<uint8_t> Finish();  // writes "_END"

 private:
  bytes::ByteWriter out_;
};

struct JudraFrameDesc {
  CJudraGraphics graphics;           // layers and timing fields (defaults: empty layers)
  std::vector<CJudraBox> bodyBoxes;  // slot i holds box i
  std::vector<CJudraBox> attackBoxes;
  bool hasAttack = false;            // writes an attack record (needed for merged attack boxes)
  CJudraAttack attack;               // the attack record's fields; zero fields are not written
  CJudraState state;                 // the frame's state record; zero fields are not written
  std::vector<CJudraEffect> effects;     // the frame's effect commands, in list order
  std::vector<CJudraIfRecord> ifRecords;  // the frame's pattern commands, in list order
};

struct JudraPatternDesc {
  int number = 0;
  std::string name;
  std::string lookupName;
  uint32_t flags = 0;
  uint8_t defaultPalette = 0;
  std::vector<JudraFrameDesc> frames;
};

void WriteJudraPattern(CJudraFileWriter& writer, const JudraPatternDesc& pattern);
std::vector<uint8_t> WriteJudraFile(const std::vector<JudraPatternDesc>& patterns);
