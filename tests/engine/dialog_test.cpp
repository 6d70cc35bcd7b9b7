/*
 * Checks how ConfigureFileDialog turns a FileDialogRequest into the settings of a QFileDialog,
 * without showing the dialog. Request builds the input, and each test reads the result back from
 * the dialog's own properties. The flags decide whether a file must exist and whether overwriting
 * is confirmed, so the last test repeats both directions with no flags set.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>

#include "platform/desktop.h"
#include "platform/desktop_qt.h"
#include "tests/support/testenv.h"

namespace {
const std::string kFilter = "Game Files (*.ovc)|*.ovc|All Files (*.*)|*.*";

plat::FileDialogRequest Request(bool save, std::uint32_t flags, const std::string& initial = "",
                                const std::string& ext = "") {
  plat::FileDialogRequest r;
  r.save = save;
  r.title = save ? "Save Game ..." : "Load Game ...";
  r.filters = plat::ParseDialogFilter(kFilter);
  r.initialFile = initial;
  r.defaultExt = ext;
  r.flags = flags;
  return r;
}

TEST(FileDialogSetup, LoadGame) {
  QFileDialog dlg;
  plat::ConfigureFileDialog(dlg, Request(false, 0x201804));
  EXPECT_EQ(dlg.windowTitle(), "Load Game ...");
  EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
  // The pattern *.* must become *, since as a glob it would miss names without a dot.
  EXPECT_EQ(dlg.nameFilters(), (QStringList{"Game Files (*.ovc)", "All Files (*)"}));
}

TEST(FileDialogSetup, SaveGame) {
  const std::string folder = ovtest::ProgramFolder();
  QFileDialog dlg;
  plat::ConfigureFileDialog(dlg, Request(true, 0x200806, folder + "My Game.ovc", ".ovc"));
  EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(dlg.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dlg.defaultSuffix(), "ovc");
  // The directory comes from the path in initialFile. cleanPath drops a trailing slash, so one is
  // added back to compare with folder, which ends in one.
  EXPECT_EQ(QDir::cleanPath(dlg.directory().absolutePath()) + "/", QString::fromStdString(folder));
}

TEST(FileDialogSetup, FlagsWithoutPromptOrMustExist) {
  QFileDialog open, save;
  plat::ConfigureFileDialog(open, Request(false, 0));
  plat::ConfigureFileDialog(save, Request(true, 0));
  EXPECT_EQ(open.fileMode(), QFileDialog::AnyFile);
  EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
}
}  // namespace
