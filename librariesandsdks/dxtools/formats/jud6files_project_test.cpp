/*
 * Checks the project loader from ini text to loaded graphics, using files written to a temporary
 * data folder. The first test covers how counts and key widths shape the file lists, the second
 * covers path resolution without touching any file, and the third builds a small character and
 * follows it through loading, layering and page marking. The helpers produce the ini text and
 * minimal data files the tests share.
 */
#include "librariesandsdks/dxtools/formats/jud6files_project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/judrabytes.h"
#include "librariesandsdks/dxtools/testing/spritebytes.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

// Ini texts of the data use CR LF line ends.
void WriteIni(const TempDataFolder& folder, const char* path, const std::string& text) {
  std::string crlf;
  for (char c : text) {
    // Callers pass bare "\n"; text that already had "\r\n" would end up with a doubled "\r".
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  folder.Write(path, crlf);
}

// A data file with one separate-mode pattern whose frame shows `sprite` in layer 0.
std::vector<uint8_t> DataFile(int number, int sprite) {
  JudraBytes f;
  f.Sig().T("_STR").W({1}).T("PSTR").W({number}).T("PDST").W({1}).W({0});
  // "AFGP" carries the layer and then the sprite number. The closing "_END" matters, as a file
  // that stops before it is refused.
  f.T("AFST").T("AFGP").W({0, sprite}).T("AFED").T("FEND").T("PEND").T("_END");
  return f.b;
}

// Each ini takes a different route through Load: three-digit keys, two-digit keys with gaps, a
// single "File" key, a count that is too long, and no name at all.
TEST(JudraProject, ListsAndKeyWidths) {
  TempDataFolder folder;
  std::string big = "[System]\nProjectName = big\n[DataFile]\nFileNum = 150\n";
  // 150 entries need three-digit keys throughout, so index 7 is written as "File007" and index 42
  // as "File042".
  for (int i = 0; i < 150; ++i) big += "File" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + " = f" + std::to_string(i) + ".dat\n";
  WriteIni(folder, "p/big.txt", big);
  // There is no "System" section, so the name comes from the fallback key. "File01" is left out of
  // the data list on purpose.
  WriteIni(folder, "p/three.txt",
               "[Project]\nFile = three\n[DataFile]\nFileNum = 3\nFile00 = a.dat\nFile02 = c.dat\n"
               "[PicslcFile]\nFileNum = 1\nFile00 = s.pic\n[PAniFile]\nFileNum = 2\nFile01 = b.pat\n");
  WriteIni(folder, "p/one.txt", "[System]\nProjectName = one\n[DataFile]\nFile = only.dat\n");
  // 1000 is the first count that is refused. The valid sprite list is there to show that it is
  // dropped along with the data list.
  WriteIni(folder, "p/huge.txt", "[System]\nProjectName = huge\n[DataFile]\nFileNum = 1000\nFile000 = x\n"
                             "[PicslcFile]\nFileNum = 1\nFile00 = s.pic\n");
  WriteIni(folder, "p/none.txt", "[System]\nProjectName = \n[DataFile]\nFile = only.dat\n");

  auto three = CJudraProject::Load("p/three.txt");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->name, "three");
  ASSERT_EQ(three->DataFileCount(), 3);
  EXPECT_STREQ(three->DataFile(0), "a.dat");
  EXPECT_STREQ(three->DataFile(1), "");  // a missing key gives an empty entry
  EXPECT_STREQ(three->DataFile(2), "c.dat");
  EXPECT_EQ(three->DataFile(3), nullptr);
  EXPECT_STREQ(three->SpriteFile(0), "s.pic");
  EXPECT_STREQ(three->PaniFile(1), "b.pat");

  auto bigProject = CJudraProject::Load("p/big.txt");
  ASSERT_NE(bigProject, nullptr);
  ASSERT_EQ(bigProject->DataFileCount(), 150);
  // Reads back "f149.dat" only if the keys were looked up with three digits and the list was not
  // cut.
  EXPECT_STREQ(bigProject->DataFile(149), "f149.dat");

  auto one = CJudraProject::Load("p/one.txt");
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->DataFileCount(), 1);
  EXPECT_STREQ(one->DataFile(0), "only.dat");

  auto huge = CJudraProject::Load("p/huge.txt");
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->DataFileCount(), 0);
  EXPECT_EQ(huge->SpriteFileCount(), 0);

  EXPECT_EQ(CJudraProject::Load("p/none.txt"), nullptr);
  EXPECT_EQ(CJudraProject::Load("p/missing.txt"), nullptr);
}

// Only `path` is set, since resolving an entry needs neither the ini nor the listed files.
TEST(JudraProject, ListedPathsStayInTheDataFolder) {
  CJudraProject project;
  project.path = "chara/x/x.txt";
  struct Case {
    const char* entry;
    bool dataFile;
    const char* want;  // null: refused
  };
  // Both outcomes turn on depth. "../../c.dat" becomes "chara/../c.dat", whose depth goes 1, 0, 1
  // and passes; "../../../etc/passwd" becomes "chara/../../etc/passwd", which reaches -1 and is
  // refused. The last entry is not a data file, so its "../" stays in the path.
  const Case cases[] = {
      {"a.dat", true, "chara/x/a.dat"},
      {"../common/c.dat", true, "chara/common/c.dat"},
      {"../../c.dat", true, "chara/../c.dat"},  // only one leading "../" climbs
      {"../../../etc/passwd", true, nullptr},
      {"sub/../../../../x", false, nullptr},
      {"../s.pic", false, "chara/x/../s.pic"},
  };
  for (const Case& c : cases) {
    const auto path = project.ListedPath(c.entry, c.dataFile);
    if (c.want) {
      ASSERT_TRUE(path.has_value()) << c.entry;
      EXPECT_EQ(*path, c.want);
    } else {
      EXPECT_FALSE(path.has_value()) << c.entry;
    }
  }
  // An absolute project path makes even a plain entry fail, because the joined path starts with a
  // slash.
  project.path = "/abs/x.txt";
  EXPECT_FALSE(project.ListedPath("a.dat", true).has_value());
}

// a.dat and b.dat both define pattern 3, with sprites 1 and 2, so the sprite found after loading
// shows which file won. c.dat adds pattern 4 from the shared folder.
TEST(JudraProject, LoadsLayeredDataAndPageUsage) {
  TempDataFolder folder;
  folder.WriteBytes("chara/x/a.dat", DataFile(3, 1));
  folder.WriteBytes("chara/x/b.dat", DataFile(3, 2));
  folder.WriteBytes("chara/common/c.dat", DataFile(4, 0));
  // A 5-page container whose images 0, 1 and 2 lie on pages 0, 3 and 4.
  HandContainer c(4, 32);
  c.Image(0, 0, 8, 0, 0, 31, 31, {}, {{128, 224, 32, 32, 0, 0, 0, 0}}, std::vector<uint8_t>(1024, 1));
  c.Image(1, 0, 8, 0, 0, 31, 31, {}, {{128, 224, 32, 32, 0, 0, 3, 0}}, std::vector<uint8_t>(1024, 1));
  c.Image(2, 0, 8, 0, 0, 31, 31, {}, {{128, 224, 32, 32, 0, 0, 4, 0}}, std::vector<uint8_t>(1024, 1));
  folder.WriteBytes("chara/x/x.pic", c.Finish());
  // "File03" climbs too far and is refused. It is listed last and so tried first, which shows that
  // the remaining files still load after a failure.
  WriteIni(folder, "chara/x/x.txt",
               "[System]\nProjectName = x\n[DataFile]\nFileNum = 4\nFile00 = a.dat\nFile01 = b.dat\n"
               "File02 = ../common/c.dat\nFile03 = ../../../outside.dat\n[PicslcFile]\nFileNum = 1\nFile00 = x.pic\n");
  // The listed container is really a text file, and there is no data list, so the sprite set is
  // the part that must fail.
  WriteIni(folder, "bad.txt", "[System]\nProjectName = bad\n[PicslcFile]\nFileNum = 1\nFile00 = a.txt\n");
  WriteIni(folder, "a.txt", "PIC Slicer4 and more bytes than a header needs");

  auto project = CJudraProject::Load("chara/x/x.txt");
  ASSERT_NE(project, nullptr);
  SetJudraMessageCollection(true);
  CJudraCharaGraphics graphics;
  EXPECT_TRUE(LoadJudraCharaGraphics(graphics, *project));
  // Switching collection off keeps what was gathered, so the messages can still be read below.
  SetJudraMessageCollection(false);
  ASSERT_NE(graphics.data, nullptr);
  ASSERT_NE(graphics.spriteSet, nullptr);
  // b.dat is read first, so its pattern 3 wins over a.dat's.
  EXPECT_EQ(graphics.data->Frame(3, 0)->layers[0].sprite, 2);
  EXPECT_EQ(graphics.data->Frame(4, 0)->layers[0].sprite, 0);
  ASSERT_FALSE(GetJudraMessages().empty());
  // `rfind` with position 0 tests for a prefix; the rest of the message is the entry that failed.
  EXPECT_EQ(GetJudraMessages().back().rfind("JUD6_LoadData error. -> ", 0), 0u);

  auto blob = BuildJudraPageUsage(graphics);
  ASSERT_NE(blob, nullptr);
  // Page 0 comes from pattern 4 and page 4 from b.dat's pattern 3. Page 3 stays 0 because only
  // a.dat's dropped pattern used image 1.
  EXPECT_EQ(blob->bytes, (std::vector<uint8_t>{1, 0, 0, 0, 1}));
  EXPECT_FALSE(MarkSpriteImagePages(7, graphics.spriteSet.get(), blob->bytes.data()));
  // A null buffer asks only for the page count.
  EXPECT_EQ(MarkJudraUsedPages(graphics.data.get(), graphics.spriteSet.get(), nullptr), 5);

  EXPECT_TRUE(IsSlicedSpriteFile("chara/x/x.pic"));
  EXPECT_FALSE(IsSlicedSpriteFile("a.txt"));
  EXPECT_FALSE(IsSlicedSpriteFile("missing.pic"));
  auto bad = CJudraProject::Load("bad.txt");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->LoadSpriteSet(), nullptr);
  CJudraCharaGraphics none;
  EXPECT_FALSE(LoadJudraCharaGraphics(none, *bad));

  // LoadData gives null for an empty list, whereas LoadJudraCharaData treats the same list as a
  // success.
  CJudraProject empty;
  empty.name = "e";
  EXPECT_EQ(empty.LoadData(), nullptr);
}

}  // namespace
