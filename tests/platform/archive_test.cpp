/*
 * Runs the archive reader and the packer on real files under AppPath. Packs are mostly built on
 * the spot with libzip, while the last test opens the one that belongs to the built program.
 * Expected failures go through a helper that turns a thrown RuntimeError into its number, so each
 * check compares two integers. Packer tests either send a file through PackFile and UnpackFile, or
 * alter a packed string by hand and check that unpacking refuses it and leaves the target alone.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errors.h"
#include "tests/support/testenv.h"

namespace {
// Gives 0 when fn returns normally. Exceptions of other types are not caught and go on to the test
// framework.
int ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    EXPECT_FALSE(e.description.empty());
    return e.number;
  }
  return 0;
}

std::string MakePack(const std::map<std::string, std::string>& members) {
  std::string path = AppPath + "test.cpd";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (auto& [name, bytes] : members) {
    // The last argument 0 means libzip neither copies nor frees the bytes. They must stay alive
    // until zip_close, which does the writing; here they belong to the caller's map.
    auto* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  return path;
}

TEST(DataArchive, ExtractsEntriesByExactNameIntoTheWorkFolder) {
  // The explicit length 5 keeps the zero byte inside the string, which would otherwise end it
  // after "RI". The third member shares its first letters with the second, so a match by prefix
  // could return "other".
  std::string pack = MakePack({{"newgamedata.txt", "\"WK\",8,15\r\n"}, {"sfx_click.wav", std::string("RI\0FF", 5)},
                               {"sfx_clicks.wav", "other"}});
  CDataArchive a;
  int h = a.OpenArchive(pack, AppPath + "temp", ArchiveTag, PackerTag);
  std::string p = a.ExtractEntry(h, "newgamedata");
  EXPECT_EQ(p, AppPath + "temp/newgamedata.ctd");
  EXPECT_EQ(ovtest::ReadFile(p), "\"WK\",8,15\r\n");
  EXPECT_EQ(ovtest::ReadFile(a.ExtractEntry(h, "sfx_click")), std::string("RI\0FF", 5));
  EXPECT_EQ(ovtest::ReadFile(a.ExtractEntry(h, "sfx_click")), std::string("RI\0FF", 5));  // again, same file
  a.CloseArchive(h);
  // CloseArchive sets the caller's handle to 0, so the next check has to pass a literal 1.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ErrorOf([&] { a.ExtractEntry(1, "sfx_click"); }), ErrPackNotOpen);
}

TEST(DataArchive, BadInputRaisesClearErrors) {
  std::string pack = MakePack({{"gameboard.png", "x"}});
  ovtest::WriteFile(AppPath + "foreign.cpd", "this is not a zip file");
  CDataArchive a;
  EXPECT_EQ(ErrorOf([&] { a.OpenArchive(AppPath + "missing.cpd", AppPath + "temp", ArchiveTag, PackerTag); }), ErrPackOpen);
  EXPECT_EQ(ErrorOf([&] { a.OpenArchive(AppPath + "foreign.cpd", AppPath + "temp", ArchiveTag, PackerTag); }), ErrPackOpen);
  int h = a.OpenArchive(pack, AppPath + "temp", ArchiveTag, PackerTag);
  // The pack does hold gameboard.png, yet each of these is refused as a name: folder parts, an
  // empty string, capitals and a dot. A well-formed name that is absent gives ErrPackNoEntry
  // instead.
  for (const char* bad : {"../gameboard", "temp/x", "/etc/passwd", "", "GameBoard", "game.board"})
    EXPECT_EQ(ErrorOf([&] { a.ExtractEntry(h, bad); }), ErrPackEntryName) << bad;
  EXPECT_EQ(ErrorOf([&] { a.ExtractEntry(h, "hintpiece"); }), ErrPackNoEntry);
  EXPECT_FALSE(std::filesystem::exists(AppPath + "hintpiece.ctd"));
}

TEST(DataPacker, RoundTripIsByteExactForAnyBytes) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Covers no bytes at all, text with CR LF, each byte value once, and a long run of one byte.
  for (const std::string& text : {std::string(), std::string("\"Spring\"\r\n1,3\r\n"), all, std::string(100000, '\x01')}) {
    ovtest::WriteFile(AppPath + "temp.sav", text);
    CDataPacker().PackFile(PackerTag, AppPath + "temp.sav", AppPath + "game.ovc");
    CDataPacker().UnpackFile(PackerTag, AppPath + "game.ovc", AppPath + "back.sav");
    EXPECT_EQ(ovtest::ReadFile(AppPath + "back.sav"), text);
  }
}

TEST(DataPacker, RejectsForeignDamagedAndTruncatedFilesAndKeepsTheTarget) {
  // Each damaged file below is a copy of this good one with a single change. A changed tag counts
  // as foreign, while a short or altered remainder under the right tag counts as damaged.
  std::string good = CDataPacker::Pack(PackerTag, "\"A game\"\r\n1,1\r\n");
  std::string flipped = good;
  flipped.back() ^= 0x55;
  std::string badCrc = good;
  badCrc[16] ^= 1;
  std::string otherTag = good;
  otherTag[6] = 'Z';
  struct Case { std::string name, bytes; int error; };
  std::vector<Case> cases = {
      {"foreign", "PK\x03\x04 some zip", ErrPackerForeign},
      {"empty", "", ErrPackerForeign},
      {"other tag", otherTag, ErrPackerForeign},
      {"truncated", good.substr(0, good.size() - 3), ErrPackerDamaged},
      {"header only", good.substr(0, 20), ErrPackerDamaged},
      {"flipped byte", flipped, ErrPackerDamaged},
      {"bad crc", badCrc, ErrPackerDamaged},
  };
  for (auto& c : cases) {
    ovtest::WriteFile(AppPath + "in.ovc", c.bytes);
    // Written again for each case, so a clobbered target is reported under the case that did it.
    ovtest::WriteFile(AppPath + "out.sav", "old");
    EXPECT_EQ(ErrorOf([&] { CDataPacker().UnpackFile(PackerTag, AppPath + "in.ovc", AppPath + "out.sav"); }), c.error) << c.name;
    EXPECT_EQ(ovtest::ReadFile(AppPath + "out.sav"), "old") << c.name;
  }
  EXPECT_EQ(ErrorOf([&] { CDataPacker().UnpackFile(PackerTag, AppPath + "none.ovc", AppPath + "out.sav"); }), ErrPackerSource);
}

TEST(DataPacker, FailedWriteLeavesTheOldFile) {
  ovtest::WriteFile(AppPath + "temp.sav", "new game");
  // A folder in the target's place cannot be replaced by a file, even for root.
  std::filesystem::create_directories(AppPath + "game.ovc");
  ovtest::WriteFile(AppPath + "game.ovc/keep", "old");
  EXPECT_EQ(ErrorOf([&] { CDataPacker().PackFile(PackerTag, AppPath + "temp.sav", AppPath + "game.ovc"); }), ErrPackerWrite);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "game.ovc/keep"), "old");
  for (auto& e : std::filesystem::directory_iterator(AppPath))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << "temporary file left behind";
}

TEST(ResourcePack, BuiltPackHoldsTheStartingPosition) {
  CDataArchive a;
  int h = a.OpenArchive(ovtest::BuiltProgramFolder() + "r.cpd", AppPath + "temp", ArchiveTag, PackerTag);
  std::string data = ovtest::ReadFile(a.ExtractEntry(h, "newgamedata"));
  // Four teams of 16 pieces, one record to a line, make 64 line ends.
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 64);
  EXPECT_NE(data.find("\"WK\",8,15\r\n"), std::string::npos);
}
}  // namespace
