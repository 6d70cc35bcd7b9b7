/*
 * Checks how ErrorHandler turns a throwing step into a log block, a message box and a false
 * result, while the caller carries on with the next step. Blocks are appended to error_main.log in
 * AppPath and compared byte for byte, which works because the test clock stands still until moved.
 * The global ErrorShown links the handlers: the first box sets it, and later failures are then
 * only logged. Tests that expect a box supply its answer beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/apppath.h"
#include "platform/checked.h"
#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "tests/support/testenv.h"

namespace {
const char* kBox =
    "An error has been detected with the game application.\r\n"
    "Details are being written to a log file: 'error_main.log'";

// The default stamp is the time the test clock starts with, so a stamp is passed just where the
// clock was moved. A block opens and closes with a line end, so several can be joined with + to
// give the whole log.
std::string Block(const std::string& sub, int num, const std::string& desc, const char* stamp = "2003-Jan-19 14:05:09") {
  return "\r\n--------------------\r\nError Generated at: " + std::string(stamp) + " ...\r\nModule = modOSV\r\nSub = " + sub +
         "\r\nErrNum = " + std::to_string(num) + "\r\nErrDesc = " + desc + "\r\n====================\r\n";
}

TEST(ErrorLog, FailedStepWritesBlockShowsBoxOnceAndCarriesOn) {
  ovtest::Boxes::Answer(vbOK);
  ErrorHandler h("modOSV", "FindMoves");
  CheckedArray<int, 1, 4> a;
  int after = 0;
  EXPECT_FALSE(h.Step([&] { a(5) = 1; after = -1; }));  // the rest of the failed step is skipped
  // The second block must carry the new time. Day 3 is written without a leading zero, but hour 9
  // becomes "09", giving "2026-Dec-3 09:07:00".
  ovtest::Clock::SetWall(2026, 12, 3, 9, 7, 0);
  EXPECT_FALSE(h.Step([&] { Raise(ErrFileNotFound); }));
  EXPECT_TRUE(h.Step([&] { after = 1; }));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"),
            Block("FindMoves", 9, "Subscript out of range") +
                Block("FindMoves", 53, "File not found", "2026-Dec-3 09:07:00"));
  // Two steps failed, but the first box set ErrorShown, so the second failure went to the log
  // alone.
  ASSERT_EQ(ovtest::Boxes::Calls().size(), 1u);
  EXPECT_EQ(ovtest::Boxes::Calls()[0].prompt, kBox);
  EXPECT_EQ(ovtest::Boxes::Calls()[0].title, "Ostrevale Error");
  EXPECT_EQ(ovtest::Boxes::Calls()[0].style, vbOKOnly | vbInformation);
  EXPECT_TRUE(ErrorShown);
}

TEST(ErrorLog, FailedConditionCountsAsFalseAndAppendsToOldLog) {
  ovtest::WriteFile(AppPath + "error_main.log", "earlier run\r\n");
  ovtest::Boxes::Answer(vbOK);
  ErrorHandler h("modOSV", "Main");
  CheckedArray<int, 0, 2> a;
  // Index -1 lies below the lower bound 0, so the comparison is never made and Test reports false.
  EXPECT_FALSE(h.Test([&] { return a(-1) == 0; }));
  EXPECT_EQ(ovtest::ReadFile(AppPath + "error_main.log"), "earlier run\r\n" + Block("Main", 9, "Subscript out of range"));
}

TEST(ErrorLog, ShutDownVariantShowsNoBox) {
  ErrorHandler h("modOSV", "ShutDown", /*showBox=*/false);
  h.Step([] { Raise(ErrPathAccess); });
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
  EXPECT_FALSE(ErrorShown);
  EXPECT_NE(ovtest::ReadFile(AppPath + "error_main.log").find("Sub = ShutDown\r\nErrNum = 75\r\n"), std::string::npos);
}

TEST(ErrorLog, BeforeTheProgramFolderIsKnownTheBlockGoesToTheCurrentFolder) {
  namespace fs = std::filesystem;
  const std::string programFolder = AppPath;
  const fs::path here = fs::current_path();
  fs::create_directory(programFolder + "cwd");
  fs::current_path(programFolder + "cwd");
  // With an empty AppPath the log name is relative, so it lands in the current folder, which was
  // switched to "cwd" just before.
  AppPath.clear();
  ErrorShown = true;  // the box of this run was shown already
  ErrorHandler h("modOSV", "StartUp");
  h.Step([] { Raise(ErrFileNotFound); });
  // The current folder and AppPath belong to the whole process, so both are put back before the
  // checks.
  fs::current_path(here);
  AppPath = programFolder;
  EXPECT_EQ(ovtest::ReadFile(programFolder + "cwd/error_main.log"),
            "\r\n--------------------\r\nError Generated at: 2003-Jan-19 14:05:09 ...\r\nModule = modOSV\r\n"
            "Sub = StartUp\r\nErrNum = 53\r\nErrDesc = File not found\r\n====================\r\n");
  EXPECT_TRUE(ovtest::Boxes::Calls().empty());
}

TEST(ErrorLog, UnwritableLogDoesNotStopTheProcedure) {
  std::filesystem::create_directory(AppPath + "error_main.log");  // a folder where the file should be
  ovtest::Boxes::Answer(vbOK);
  ErrorHandler h("frmMain", "AcceptMove");
  int steps = 0;
  // The log cannot be opened, yet nothing escapes from Step. Failures() stays at 1 because the
  // failed logging is not counted as another failure.
  h.Step([] { Raise(ErrOverflow); });
  h.Step([&] { ++steps; });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(h.Failures(), 1);
}

TEST(ErrorLog, OtherExceptionsBecomeRuntimeErrors) {
  ovtest::Boxes::Answer(vbOK);
  ErrorHandler h("modOSV", "Main");
  GrowList<int> list;
  h.Step([&] { list(1) = 3; });
  // A standard exception has no number of its own; bad_alloc is logged as 7, "Out of memory".
  h.Step([] { throw std::bad_alloc(); });
  std::string log = ovtest::ReadFile(AppPath + "error_main.log");
  EXPECT_NE(log.find("ErrNum = 9\r\n"), std::string::npos);
  EXPECT_NE(log.find("ErrNum = 7\r\nErrDesc = Out of memory\r\n"), std::string::npos);
}
}  // namespace
