#pragma once
// Seams to the desktop: the standard Open / Save As dialogs, opening a document or web page
// with the desktop's handler, and playing a wave file. The toolkit installs the real ones
// (plat::InstallToolkit); tests install scripted ones. With nothing installed a dialog
// answers "" (cancelled), documents are not opened and sounds stay silent.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace plat {

// One description / pattern pair of a dialog filter ("Game Files (*.ovc)", "*.ovc").
struct FilterPair {
  std::string description;
  std::string pattern;
  bool operator==(const FilterPair&) const = default;
};
// Splits "desc|pattern|desc|pattern" at every "|"; a trailing description without a
// pattern ends the list.
std::vector<FilterPair> ParseDialogFilter(const std::string& filter);

// Option bits of the classic dialog flags that the toolkit's dialog honours.
constexpr std::uint32_t kOfnOverwritePrompt = 0x2;
constexpr std::uint32_t kOfnHideReadOnly = 0x4;
constexpr std::uint32_t kOfnPathMustExist = 0x800;
constexpr std::uint32_t kOfnFileMustExist = 0x1000;
constexpr std::uint32_t kOfnLongNames = 0x200000;

struct FileDialogRequest {
  bool save = false;          // Save As (true) or Open
  QWidget* owner = nullptr;   // owning window, may be null
  std::string title;
  std::vector<FilterPair> filters;
  std::string initialFile;    // "" for none
  std::string defaultExt;     // save only, e.g. ".ovc"
  std::uint32_t flags = 0;
};
// Returns the chosen full path (file-system bytes) or "" when cancelled.
using FileDialogFn = std::function<std::string(const FileDialogRequest&)>;
void SetFileDialogHandler(FileDialogFn fn);
std::string RunFileDialog(const FileDialogRequest& request);

// Opens a file path or a web address with the desktop's handler; the result is not examined.
using DocumentOpenerFn = std::function<void(QWidget* owner, const std::string& target)>;
void SetDocumentOpener(DocumentOpenerFn fn);
void OpenWithDesktop(QWidget* owner, const std::string& target);

// Starts playing a wave file and returns at once; a new sound cuts off one still playing.
using SoundPlayerFn = std::function<void(const std::string& path)>;
void SetSoundPlayer(SoundPlayerFn fn);
void PlaySoundFile(const std::string& path);

}  // namespace plat
