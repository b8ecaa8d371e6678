#include "librariesandsdks/gamelibrary/soundeffectlist.h"

#include <map>
#include <memory>
#include <optional>

#include "librariesandsdks/dxtools/dxfile.h"

namespace {

struct SeList {
    std::vector<std::unique_ptr<CSoundEffect_Element>> elements;
    std::vector<std::string> paths;
};
std::map<std::string, SeList> g_seLists;

std::optional<WholeFile> ReadSoundFile(const std::string& path)
{
    for (const char* ext : {"", ".ogg", ".wav"}) {
        std::optional<WholeFile> file = ReadWholeFile((path + ext).c_str());
        if (file) {
            return file;
        }
    }
    return std::nullopt;
}

}  // namespace

bool CSoundEffect_Element::LoadFile(const char* path)
{
    data_.clear();
    path_ = path != nullptr ? path : "";
    const std::optional<WholeFile> file = ReadSoundFile(path_);
    if (!file || file->size == 0) {
        return false;
    }
    data_.assign(file->data.get(), file->data.get() + file->size);
    return true;
}

bool LoadNormalSeList()
{
    // The list is a list script that the sound-effect list reader turns into elements; until that
    // reader exists the list "normal_se" is made empty, and a missing file is no error.
    g_seLists["normal_se"] = SeList{};
    return true;
}

int32_t ReloadSeList(const char* name)
{
    const auto found = g_seLists.find(name != nullptr ? name : "");
    if (found == g_seLists.end()) {
        return 0;
    }
    SeList& list = found->second;
    int32_t loaded = 0;
    for (std::size_t i = list.elements.size(); i < list.paths.size(); ++i) {
        auto element = std::make_unique<CSoundEffect_Element>();
        loaded += element->LoadFile(list.paths[i].c_str()) ? 1 : 0;
        list.elements.push_back(std::move(element));
    }
    return loaded;
}

void CAsyncSoundLoader::Cancel()
{
    // No asynchronous read runs until the sound loader is built.
}

void CAsyncSoundLoader::Poll()
{
    // Nothing to advance until the sound loader is built.
}
