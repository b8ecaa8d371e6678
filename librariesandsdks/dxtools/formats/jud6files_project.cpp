/*
 * Reads a character's project ini into lists of file names, resolves those names to paths inside
 * the data folder, and loads the hit-box data, sprite container and `.pat` file from them. Entries
 * are relative to the project file's folder, so the project's path must be set before anything can
 * be resolved or loaded. The character loaders fill only the parts still missing, and the page
 * functions then walk the loaded frames to flag the sprite pages in use. Failed data files are
 * reported through one message list shared by the whole process, which takes text only while
 * collection is on.
 */
#include "librariesandsdks/dxtools/formats/jud6files_project.h"

#include <cstdio>
#include <cstring>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/formats/panifile.h"

namespace {

bool MessageCollection = false;
// Built on first use, so it does not depend on the order in which globals are initialised. Nothing
// here empties it: messages add up across loads.
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

std::string ReadEntry(CIniFile& ini, const char* section, const char* key) {
  char buffer[256] = {};
  ini.GetString(section, key, buffer, sizeof buffer);  // cut to 255 bytes
  return buffer;
}

// `width` is a minimum digit count: index 7 gives "File07" at width 2 and "File007" at width 3,
// while index 120 at width 2 still gives "File120". A missing key adds an empty entry, so list
// positions keep matching key numbers. A zero or negative count gives an empty list.
std::vector<std::string> ReadList(CIniFile& ini, const char* section, int count, int width) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "File%0*d", width, i);
    list.push_back(ReadEntry(ini, section, key));
  }
  return list;
}

// A relative path that stays inside the data folder: not absolute, and its ".." parts never
// climb above its start.
bool StaysInDataFolder(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  if (path.size() > 1 && path[1] == ':') return false;  // a drive letter
  int depth = 0;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // Depth is checked at each step, not only at the end: "a/../../b" goes 1, 0, -1 and is
      // refused although a later name would bring the depth back up.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

std::unique_ptr<CJudraProject> CJudraProject::Load(const char* path) {
  if (!path) return nullptr;
  CIniFile ini;
  if (!ini.Load(path)) return nullptr;
  char name[64] = {};
  ini.GetString("System", "ProjectName", name, sizeof name);
  // The name under "Project" is only a fallback for a missing or empty "ProjectName".
  if (!name[0]) ini.GetString("Project", "File", name, sizeof name);
  if (!name[0]) return nullptr;

  auto project = std::make_unique<CJudraProject>();
  project->path = path;
  project->name = name;
  const int n = ini.GetInt("DataFile", "FileNum", 0);
  // Returning here also leaves the sprite and `.pat` lists empty, since they are read further
  // down.
  if (n >= 1000) return project;  // a list this long is not read at all
  if (n <= 0) {
    // The key is looked up first so that a project without data keeps an empty list; ReadEntry
    // alone would add an empty name that LoadData would then try to open.
    if (ini.FindValue("DataFile", "File")) project->dataFiles.push_back(ReadEntry(ini, "DataFile", "File"));
  } else {
    // Key width follows the count, not the index: with 150 files the first key is "File000", with
    // 99 it is "File00".
    project->dataFiles = ReadList(ini, "DataFile", n, n < 100 ? 2 : 3);
  }
  // The other lists use at least two digits; counts beyond what a key can name are not read.
  const int m = std::min(ini.GetInt("PicslcFile", "FileNum", 0), 1000);
  project->spriteFiles = ReadList(ini, "PicslcFile", m, 2);
  const int k = std::min(ini.GetInt("PAniFile", "FileNum", 0), 1000);
  project->paniFiles = ReadList(ini, "PAniFile", k, 2);
  return project;
}

void CJudraProject::Reset() {
  name.clear();
  path.clear();
  dataFiles.clear();
  spriteFiles.clear();
  paniFiles.clear();
}

std::optional<std::string> CJudraProject::ListedPath(const std::string& entry, bool dataFile) const {
  std::string folder;
  GetDriveAndDir(folder, path.c_str());
  std::string rest = entry;
  // For the project folder "chara/x/", the entry "../common/c.dat" becomes "chara/common/c.dat".
  // Further ".." parts stay in the path as written.
  if (dataFile && rest.rfind("../", 0) == 0) {
    // One leading "../" climbs out of the project's folder.
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    rest = rest.substr(3);
  }
  std::string full = folder + rest;
  // The joined path is tested, not the entry alone, so ".." may use up the levels of the project's
  // own folder but no more.
  if (!StaysInDataFolder(full)) return std::nullopt;
  return full;
}

// The caller owns the returned set. Files that fail are reported and skipped, so the result can be
// non-null yet hold only part of the patterns, or none.
CJudraData* CJudraProject::LoadData() const {
  if (dataFiles.empty()) {
    PostJudraMessage("JUD6_LoadData_FileInfo error. -> sDataFileList Size Zero");
    return nullptr;
  }
  CJudraData* data = NewJudraData();
  if (!data) return nullptr;
  // The order decides which file wins: a complete pattern already in the set is not replaced by a
  // later read, so entries further down the list take precedence over those above them.
  for (int i = DataFileCount() - 1; i >= 0; --i) {
    const std::optional<std::string> file = ListedPath(dataFiles[static_cast<size_t>(i)], true);
    // A refused entry has no resolved path, so the message shows it as listed.
    const std::string shown = file ? *file : dataFiles[static_cast<size_t>(i)];
    if (!file || !LoadJudraFile(file->c_str(), data, kJudraModePooled)) {
      char message[400];
      std::snprintf(message, sizeof message, "JUD6_LoadData error. -> %s", shown.c_str());
      PostJudraMessage(message);
    }
  }
  return data;
}

// Only the first listed container is loaded; further entries stay available by name.
std::unique_ptr<CSlicedSpriteSet> CJudraProject::LoadSpriteSet() const {
  if (spriteFiles.empty()) return nullptr;
  const std::optional<std::string> file = ListedPath(spriteFiles[0], false);
  if (!file) return nullptr;
  return LoadSlicedSpriteFile(file->c_str());
}

std::unique_ptr<CPaniFileData> CJudraProject::LoadPaniFile() const {
  if (paniFiles.empty()) return nullptr;
  const std::optional<std::string> file = ListedPath(paniFiles[0], false);
  if (!file) return nullptr;
  // The `::` is needed because the member of the same name hides the global loader.
  return ::LoadPaniFile(file->c_str(), true);
}

// Defined here rather than in the header, where CPaniFileData is only declared: destroying its
// unique_ptr needs the complete type.
CJudraCharaGraphics::CJudraCharaGraphics() = default;
CJudraCharaGraphics::~CJudraCharaGraphics() = default;

// Data already present is kept, so repeated calls do not load again. The data pointer takes
// ownership of the set that LoadData returns.
bool LoadJudraCharaData(CJudraCharaGraphics& graphics, const CJudraProject& project) {
  if (graphics.data) return true;
  if (project.dataFiles.empty()) return true;
  graphics.data.reset(project.LoadData());
  return graphics.data != nullptr;
}

bool LoadJudraCharaGraphics(CJudraCharaGraphics& graphics, const CJudraProject& project) {
  if (project.name.empty()) return false;
  if (!LoadJudraCharaData(graphics, project)) return false;
  // Parts loaded before a failure stay in `graphics`, so a later call tries only what is still
  // missing.
  if (!graphics.spriteSet && !project.spriteFiles.empty()) {
    graphics.spriteSet = project.LoadSpriteSet();
    if (!graphics.spriteSet) return false;
  }
  if (!graphics.pani && !project.paniFiles.empty()) {
    graphics.pani = project.LoadPaniFile();
    if (!graphics.pani) return false;
  }
  return true;
}

// `buffer` must hold one byte per page of the set. Bytes are only ever set to 1, so calls for
// several images add up. False means that there is no such image; true does not promise that a
// page was marked.
bool MarkSpriteImagePages(int spriteNumber, const CSlicedSpriteSet* set, uint8_t* buffer) {
  const CSlicedSpriteImage* image = GetSpriteImage(set, spriteNumber);
  if (!image) return false;
  CSpriteCellCursor cursor;
  cursor.Init(set);
  for (int t = 0; t < image->tileCount; ++t) {
    cursor.LocateTile(set->tiles[static_cast<size_t>(image->firstTile + t)]);
    if (cursor.page >= 0 && cursor.page < set->pageCount) buffer[cursor.page] = 1;
  }
  return true;
}

// With a null buffer or null data it marks nothing and just returns the page count, which lets a
// caller size the buffer first. The caller must zero the buffer, because unused pages are not
// written.
int MarkJudraUsedPages(const CJudraData* data, const CSlicedSpriteSet* set, uint8_t* buffer) {
  if (!set) return 0;
  if (!buffer || !data) return set->pageCount;
  for (const auto& pattern : data->patterns) {
    if (!pattern) continue;
    for (const auto& frame : pattern->frames) {
      for (const CJudraLayer& layer : frame->layers) {
        // Only kind-0 layers number their sprites in this set, and a negative sprite means the
        // layer shows nothing.
        if (layer.kind == 0 && layer.sprite >= 0) MarkSpriteImagePages(layer.sprite, set, buffer);
      }
    }
  }
  return set->pageCount;
}

// Without loaded data the blob is still built, with every page at 0; null means that there is no
// sprite set or that it has no pages.
std::unique_ptr<JudraPageBlob> BuildJudraPageUsage(const CJudraCharaGraphics& graphics) {
  const CSlicedSpriteSet* set = graphics.spriteSet.get();
  if (!set || set->pageCount <= 0) return nullptr;
  auto blob = std::make_unique<JudraPageBlob>();
  blob->bytes.assign(static_cast<size_t>(set->pageCount), 0);
  MarkJudraUsedPages(graphics.data.get(), set, blob->bytes.data());
  return blob;
}

void PostJudraMessage(const char* text) {
  if (!text || !MessageCollection) return;
  Messages().emplace_back(text);
}

void SetJudraMessageCollection(bool on) { MessageCollection = on; }

// This is the live list, not a copy: later posts change it and can invalidate iterators and
// element references.
const std::vector<std::string>& GetJudraMessages() { return Messages(); }
