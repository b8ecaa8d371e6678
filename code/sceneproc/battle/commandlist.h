// The move lists the pause and training menus show: one script per character listing entries
// (a move name, its input command, an info line) and two ini files holding every displayed text
// under short keys. A loader thread reads the files (LoadCommandDefinitions); the main thread then
// turns the scripts into entries, resolves the key references and the palette colours
// (ReloadCommandLists). Ids 0-99 are characters of the character table, id 100 the shared list
// "basic".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"

class CExStringKeyList;

constexpr int32_t kCommandListBasicId = 100;
constexpr int32_t kCommandListSlots = 101;
constexpr int32_t kCommandPaletteSize = 10;

// Base of a list element; every operation does nothing here.
class CmdList_Word_base {
public:
    virtual ~CmdList_Word_base() = default;
    virtual void SetText(const char*) {}
    virtual const char* GetText() const { return nullptr; }
    virtual void SetCommand(const char*) {}
    virtual const char* GetCommand() const { return nullptr; }
    virtual void SetInfo(const char*) {}
    virtual const char* GetInfo() const { return nullptr; }
    virtual void SetColour(int32_t) {}
    virtual int32_t GetColour() const { return 0x00FFFFFF; }
    virtual int32_t Reserved() const { return 0; }
};

// One move of a list: its name, input command, info line and ARGB colour.
class CmdList_Cmd : public CmdList_Word_base {
public:
    int32_t type = 1;

    void SetText(const char* t) override { text_ = t ? t : ""; }
    const char* GetText() const override { return text_.c_str(); }
    void SetCommand(const char* t) override { command_ = t ? t : ""; }
    const char* GetCommand() const override { return command_.c_str(); }
    void SetInfo(const char* t) override { info_ = t ? t : ""; }
    const char* GetInfo() const override { return info_.c_str(); }
    void SetColour(int32_t c) override { colour_ = c; }
    int32_t GetColour() const override { return colour_; }

private:
    std::string text_, command_, info_;
    int32_t colour_ = int32_t(0xFF000000u);
};

// One id's list script and the entries parsed from it.
struct CmdListFile {
    std::optional<WholeFile> file;
    uint32_t size = 0;
    std::vector<std::unique_ptr<CmdList_Word_base>> entries;

    // Frees entries and text, then keeps the file's text when it exists.
    void Load(const char* path);
    void Release();
    // The text as given (tests and tools); an empty text keeps no file.
    void SetText(const std::string& text);
    const char* Text() const { return file ? file->text() : nullptr; }
};

// For every id: deletes the entries, frees the file text and deletes the key list.
void FreeCommandViewLists();
// Parses one record's text into entries (appended to what it holds).
void LoadCommandListFile(CmdListFile& record);
// The record of an id 0-100; null for any other id (a side without a character gives -1).
CmdListFile* GetCommandList(int32_t id);
// The info text of an entry; null for an id or index outside the list or an empty slot.
const char* GetCommandInfo(int32_t id, int32_t index);
// Concatenates the key list's values of the text's "/key" references; false for a null text. A
// text that does not begin with '/' gives an empty result.
bool ExpandCommandKeys(std::string& out, const char* text, const CExStringKeyList& keys);
// A palette value: up to six upper-case hexadecimal digits RRGGBB (other characters count 0).
uint32_t ParseCommandPaletteValue(const char* text);
// Palette colour `index` (0-9) with the alpha in the top byte; 0 outside.
uint32_t GetPaletteColour(int32_t index, uint32_t alpha);
std::array<uint32_t, kCommandPaletteSize>& CommandPalette();
// The character's table name usable as a list file name; null outside the table, for a dead entry
// or for a name that would leave the command folder.
const char* GetCharaTableName(int32_t id);
// The character ids of side 0 and side 1 for the move lists: a forced id when one is set (not
// negative), else the character of the side's battle record (negative: none).
void GetSideCharacters(int32_t (&out)[2]);
// -1 clears the forced id.
void SetForcedSideCharacter(int32_t side, int32_t id);
