/*
 * Passes dialog, document and sound requests to the handlers installed last, and splits filter
 * strings into pairs.
 */
#include "platform/desktop.h"

namespace plat {
namespace {
FileDialogFn g_dialog;
DocumentOpenerFn g_opener;
SoundPlayerFn g_sound;
}  // namespace

std::vector<FilterPair> ParseDialogFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // No "|" follows the last part, so it is pushed here; an empty filter yields one empty part and
  // therefore no pairs.
  parts.push_back(cur);
  std::vector<FilterPair> pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    // "A|*.a||" splits into "A", "*.a", "" and "", so the second pair ends the list.
    if (parts[i].empty() && parts[i + 1].empty()) break;  // the double terminator
    pairs.push_back({parts[i], parts[i + 1]});
  }
  return pairs;
}

void SetFileDialogHandler(FileDialogFn fn) { g_dialog = std::move(fn); }
std::string RunFileDialog(const FileDialogRequest& request) { return g_dialog ? g_dialog(request) : std::string(); }

void SetDocumentOpener(DocumentOpenerFn fn) { g_opener = std::move(fn); }
void OpenWithDesktop(QWidget* owner, const std::string& target) {
  if (g_opener) g_opener(owner, target);
}

void SetSoundPlayer(SoundPlayerFn fn) { g_sound = std::move(fn); }
void PlaySoundFile(const std::string& path) {
  if (g_sound) g_sound(path);
}
}  // namespace plat
