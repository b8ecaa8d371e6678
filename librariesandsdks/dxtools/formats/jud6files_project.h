// The hit-box project description of a character: a small ini file naming the project, its
// hit-box data files, its sprite containers and its `.pat` files; and the loaders that build a
// character's graphics from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/formats/jud6files.h"
#include "librariesandsdks/dxtools/formats/picslcfiles.h"

class CPaniFileData;

class CJudraProject {
 public:
  // Null when the file cannot be read or names no project.
  static std::unique_ptr<CJudraProject> Load(const char* path);

  // All data files, from the last listed to the first, in pooled mode. Null for an empty list.
  CJudraData* LoadData() const;
  std::unique_ptr<CSlicedSpriteSet> LoadSpriteSet() const;
  std::unique_ptr<CPaniFileData> LoadPaniFile() const;

  int DataFileCount() const { return static_cast<int>(dataFiles.size()); }
  int SpriteFileCount() const { return static_cast<int>(spriteFiles.size()); }
  int PaniFileCount() const { return static_cast<int>(paniFiles.size()); }
  const char* DataFile(int i) const { return Entry(dataFiles, i); }
  const char* SpriteFile(int i) const { return Entry(spriteFiles, i); }
  const char* PaniFile(int i) const { return Entry(paniFiles, i); }
  void Reset();

  // Path of a listed file next to the project file; none when the entry would lead outside the
  // data folder (an absolute path, or more ".." than the project's folder has levels).
  std::optional<std::string> ListedPath(const std::string& entry, bool dataFile) const;

  std::string path;
  std::string name;  // at most 63 bytes
  std::vector<std::string> dataFiles;
  std::vector<std::string> spriteFiles;
  std::vector<std::string> paniFiles;

 private:
  static const char* Entry(const std::vector<std::string>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].c_str() : nullptr;
  }
};

// The loaded graphics of one character; each part may be absent.
struct CJudraCharaGraphics {
  CJudraDataPtr data;
  std::unique_ptr<CSlicedSpriteSet> spriteSet;
  std::unique_ptr<CPaniFileData> pani;
  CJudraCharaGraphics();
  ~CJudraCharaGraphics();
};

// Fills the missing parts. False when the project name is empty, or a listed data set, sprite
// container or `.pat` file cannot be loaded (an empty data list is a success without data).
bool LoadJudraCharaGraphics(CJudraCharaGraphics& graphics, const CJudraProject& project);
bool LoadJudraCharaData(CJudraCharaGraphics& graphics, const CJudraProject& project);

// One byte per page of the sprite set: 1 where a kind-0 layer of any frame uses an image that
// has a tile on that page.
struct JudraPageBlob {
  std::vector<uint8_t> bytes;
  size_t Count() const { return bytes.size(); }
};
std::unique_ptr<JudraPageBlob> BuildJudraPageUsage(const CJudraCharaGraphics& graphics);
int MarkJudraUsedPages(const CJudraData* data, const CSlicedSpriteSet* set, uint8_t* buffer);
bool MarkSpriteImagePages(int spriteNumber, const CSlicedSpriteSet* set, uint8_t* buffer);

// Loader messages: collected only while collection is switched on (it starts off).
void PostJudraMessage(const char* text);
void SetJudraMessageCollection(bool on);
const std::vector<std::string>& GetJudraMessages();
