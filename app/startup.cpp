// Start-up and shut-down of the run, and the per-user settings store.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ai/ai.h"
#include "app/appstate.h"
#include "app/frmmain.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/apppath.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/qtext.h"
#include "platform/screen.h"
#include "rules/shared.h"
#include "rules/state.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Settings store: section "Settings" of one INI file; keys match without regard to case.

namespace {
std::string g_settingsFile;
// The one store a batch keeps open, how many batches are open, and the values the batch has
// saved, in the order saved (one spelling per key).
std::unique_ptr<QSettings> g_batchStore;
int g_batches = 0;
std::vector<std::pair<QString, QString>> g_batchWrites;

std::unique_ptr<QSettings> NewStore() {
  if (!g_settingsFile.empty())
    return std::make_unique<QSettings>(QString::fromLocal8Bit(g_settingsFile.c_str()), QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Ostrevale", "Ostrevale");
}

// The store to use: the batch's while one is open, else one of its own for this call.
QSettings& Store(std::unique_ptr<QSettings>& own) {
  if (g_batchStore) return *g_batchStore;
  own = NewStore();
  return *own;
}

void Written(QSettings& store) {
  store.sync();
  if (store.status() != QSettings::NoError) Raise(ErrPathAccess);
}

bool SameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// One value per key whatever its spelling: the other spellings go first.
void Put(QSettings& store, const QString& key, const QString& value) {
  store.beginGroup("Settings");
  for (const QString& k : store.childKeys()) {
    if (k != key && SameKey(k, key)) store.remove(k);
  }
  store.setValue(key, value);
  store.endGroup();
}

// Text that the settings file holds as it stands and reads back the same: letters, digits and
// "_" in a key; in a value also "-", ".", "/", ":" and "+".
bool Plain(const QString& text, bool key) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                    (!key && (u == '-' || u == '.' || u == '/' || u == ':' || u == '+'));
    if (!ok) return false;
  }
  return !key || !text.isEmpty();
}

// The whole file: the store's values with the batch's over them, for one write and one sync
// (the store's own writer takes a lock file and syncs twice). Empty where the file holds more
// than plain values of the one section, which the store's own writer is left to keep.
std::string WholeText(QSettings& store, const std::vector<std::pair<QString, QString>>& writes) {
  if (!store.childKeys().isEmpty()) return "";
  const QStringList groups = store.childGroups();
  if (groups.size() > 1 || (groups.size() == 1 && groups[0] != "Settings")) return "";
  std::string text = "[Settings]\n";
  auto line = [&](const QString& key, const QString& value) {
    if (!Plain(key, true) || !Plain(value, false)) return false;
    text += key.toStdString() + "=" + value.toStdString() + "\n";
    return true;
  };
  store.beginGroup("Settings");
  bool plain = store.childGroups().isEmpty();
  for (const QString& k : store.childKeys()) {
    if (!plain) break;
    bool replaced = false;
    for (const auto& w : writes) replaced = replaced || SameKey(w.first, k);
    if (replaced) continue;
    const QVariant v = store.value(k);
    plain = v.typeId() == QMetaType::QString && line(k, v.toString());
  }
  store.endGroup();
  for (const auto& w : writes) plain = plain && line(w.first, w.second);
  return plain ? text : "";
}

void WriteWhole(const fs::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  plat::WriteFileAtomic(file.string(), text, ErrPathAccess, plat::Sync::Contents);
}
}  // namespace

void SetSettingsFile(const std::string& path) { g_settingsFile = path; }

std::string GetSetting(const std::string& key) {
  const QString wanted = plat::ToQ(key);
  if (g_batchStore) {
    for (const auto& w : g_batchWrites) {
      if (SameKey(w.first, wanted)) return plat::FromQ(w.second);
    }
  }
  std::unique_ptr<QSettings> own;
  QSettings& store = Store(own);
  store.beginGroup("Settings");
  const QStringList keys = store.childKeys();
  for (const QString& k : keys) {
    if (SameKey(k, wanted)) {
      const QString v = store.value(k).toString();
      store.endGroup();
      return plat::FromQ(v);
    }
  }
  store.endGroup();
  return "";
}

void SaveSetting(const std::string& key, const std::string& value) {
  const QString wanted = plat::ToQ(key);
  if (g_batchStore) {
    // Kept until the batch commits; the last spelling saved is the one written.
    for (auto it = g_batchWrites.begin(); it != g_batchWrites.end(); ++it) {
      if (SameKey(it->first, wanted)) {
        g_batchWrites.erase(it);
        break;
      }
    }
    g_batchWrites.emplace_back(wanted, plat::ToQ(value));
    return;
  }
  std::unique_ptr<QSettings> own;
  QSettings& store = Store(own);
  Put(store, wanted, plat::ToQ(value));
  Written(store);
}

SettingsBatch::SettingsBatch() {
  if (g_batches++ == 0) {
    g_batchStore = NewStore();
    g_batchWrites.clear();
  }
}

SettingsBatch::~SettingsBatch() {
  try {
    Commit();
  } catch (...) {
    // Already reported by the Commit the owner made, or nobody to report to.
  }
}

void SettingsBatch::Commit() {
  if (done_) return;
  done_ = true;
  if (--g_batches > 0) return;
  const std::unique_ptr<QSettings> store = std::move(g_batchStore);
  const std::vector<std::pair<QString, QString>> writes = std::move(g_batchWrites);
  g_batchWrites.clear();
  if (writes.empty()) return;
  const std::string text = WholeText(*store, writes);
  if (!text.empty()) return WriteWhole(fs::path(store->fileName().toStdString()), text);
  for (const auto& w : writes) Put(*store, w.first, w.second);
  Written(*store);
}

namespace {
// The value of the leading decimal number of a text (0 when it starts with none).
double LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    num += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    num += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      num += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0.0;
  return std::strtod(num.c_str(), nullptr);
}

// Window edges and sizes are stored in twips at 96 pixels per inch.
constexpr double kTwipsPerPixel = 15.0;

int TwipsToPixels(const std::string& text) {
  const double twips = static_cast<float>(LeadingNumber(text));
  const double px = std::nearbyint(twips / kTwipsPerPixel);
  // A window edge far off any screen is refused like the window system refuses it.
  if (!std::isfinite(px) || std::fabs(px) > 1000000.0) Raise(380, "Invalid property value");
  return static_cast<int>(px);
}

std::string PixelsToTwips(int px) { return std::to_string(static_cast<long long>(px) * 15); }

// The log level: the digits right after the first "/log" (case as written), 0 without any.
int LogLevelFromCommandLine(const std::string& cmd) {
  const std::size_t at = cmd.find("/log");
  if (at == std::string::npos) return 0;
  long long level = 0;
  for (std::size_t i = at + 4; i < cmd.size() && cmd[i] >= '0' && cmd[i] <= '9'; ++i) {
    level = level * 10 + (cmd[i] - '0');
    if (level > std::numeric_limits<std::int32_t>::max()) Raise(ErrOverflow);
  }
  return static_cast<int>(level);
}

void LogStartLine(const std::string& text) {
  if (LogLevel > 0) WriteLog(EngineLog, text, true);
}

CDataArchive& Archive() {
  if (!DataArchive) Raise(91, "Object variable or With block variable not set");
  return *DataArchive;
}

// One pack picture into a fresh slot.
void LoadPackPicture(ErrorHandler& h, std::int32_t& slot, const char* entry) {
  h.Step([&] { slot = NewPicNum(); });
  h.Step([&] { LogStartLine(std::string("+ Picture to Load: ") + entry); });
  h.Step([&] { LoadPic(slot, Archive().ExtractEntry(ArchiveHandle, entry)); });
}

void WorkPictureLike(ErrorHandler& h, std::int32_t& slot, std::int32_t like) {
  h.Step([&] { slot = NewPicNum(); });
  h.Step([&] { CreateWorkspace(slot, GetPicWidth(like), GetPicHeight(like)); });
}

// The program's icon, for every window it opens: White's king as the board shows it, from
// the piece sheet, cut out by the piece mask. Nothing where the pictures did not load.
void SetProgramIcon() {
  const QImage* sheet = PicImage(PicGamePieces);
  const QImage* mask = PicImage(PicPieceMask);
  if (!sheet || !mask) return;
  const int side = std::min(mask->width(), mask->height()), left = (PieceKing - 1) * side;
  if (side <= 0 || sheet->width() < left + side || sheet->height() < side) return;
  QImage icon(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      icon.setPixel(x, y, qGray(mask->pixel(x, y)) < 128 ? (sheet->pixel(left + x, y) | 0xFF000000u) : 0u);
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void RestoreCheck(ErrorHandler& h, QAction* entry, const char* key) {
  h.Step([&] {
    const std::string v = GetSetting(key);
    if (!v.empty()) entry->setChecked(LeadingNumber(v) != 0.0);
  });
}
}  // namespace

void StartUp() {
  ErrorHandler h("modOSV", "StartUp");
  h.Step([] {
    FieldSep = std::string(1, '\x01');
    NulSep = std::string(1, '\0');
  });
  h.Step([] { MainForm().Form_Load(); });
  int level = 0;
  h.Step([&] { level = LogLevelFromCommandLine(CommandLine); });
  h.Step([&] { StartGamesEngine(level); });
  h.Step([] {
    if (LogLevel > 2 && plat::FileExists(AppPath + "ai.log")) plat::DeleteFileIfExists(AppPath + "ai.log");
  });
  h.Step([] { MainViewport = NewViewport(MainForm().picViewPort, 600, 600); });
  // Runs sharing the program folder start one at a time, up to the pictures taken from "temp".
  std::optional<plat::ScratchLock> scratch;
  h.Step([&] { scratch.emplace(); });
  h.Step([] {
    const fs::path temp = fs::path(AppPath + "temp");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(temp, ec))) {
      fs::create_directory(temp, ec);
      if (ec) Raise(ErrPathAccess);
    }
    // Entries extracted by runs that have ended; while another run uses them they stay, and
    // so does every file of another name.
    plat::ClaimScratchFolder(temp.string(), CDataArchive::IsExtractedName);
  });
  h.Step([] { DataArchive = std::make_unique<CDataArchive>(); });
  h.Step([] { ArchiveHandle = Archive().OpenArchive(AppPath + "r.cpd", AppPath + "temp", ArchiveTag, PackerTag); });

  LoadPackPicture(h, PicGameBoard, "gameboard");
  WorkPictureLike(h, PicBoardBuffer, PicGameBoard);
  LoadPackPicture(h, PicGamePieces, "gamepieces");
  LoadPackPicture(h, PicPieceMask, "piecemask");
  LoadPackPicture(h, PicSquareBase, "squarebase");
  WorkPictureLike(h, PicSquareBuffer, PicSquareBase);
  LoadPackPicture(h, PicSquareMask, "squaremask");
  LoadPackPicture(h, PicVictory, "victory");
  LoadPackPicture(h, PicFlags, "flags");
  LoadPackPicture(h, PicNewVicWord, "newvicword");
  LoadPackPicture(h, PicHistory, "history");
  LoadPackPicture(h, PicHintPiece, "hintpiece");
  LoadPackPicture(h, PicHintMove, "hintmove");
  LoadPackPicture(h, PicHintConfirm, "hintconfirm");
  scratch.reset();

  h.Step([] { PicHintShade = NewPicNum(); });
  h.Step([] { LogStartLine("+ Graphic to Create: HintShade"); });
  h.Step([] { CreateWorkspace(PicHintShade, 144, 144); });
  h.Step([] { FillPic(PicHintShade, RGB(127, 127, 127)); });

  h.Step([] {
    for (int t = 1; t <= 4; ++t) {
      Dungeons(t).Count = 0;
      Dungeons(t).Pieces.Reset();
    }
  });
  h.Step([] { FillDungeonTables(); });
  h.Step([] { InitAI(); });

  h.Step([] { LogStartLine("+ Strobe to Load: strobeSquares"); });
  h.Step([] { StrobeSquares = NewStrobeNum(); });
  h.Step([] { SetStrobe(StrobeSquares, 0, 64, 0, 255, 255, 0, 2, 1.0, 0.0, 0); });
  h.Step([] {
    LabelFont = StdFont();
    LabelFont.Name = "Italics";
    LabelFont.Size = 8;
    LabelFont.Bold = true;
  });

  // Window and options of the last run; the normal edges first, then the window state. The
  // store is read once for all of them.
  SettingsBatch settings;
  frmMain* f = nullptr;
  h.Step([&] { f = &MainForm(); });
  if (!f) return;
  auto restoreEdge = [&](const char* key, int which) {
    h.Step([&] {
      const std::string v = GetSetting(key);
      if (v.empty()) return;
      const int px = TwipsToPixels(v);
      const QRect g = f->OuterGeometry();
      int left = g.left(), top = g.top(), width = g.width(), height = g.height();
      const QSize largest = plat::LargestWindowSize();
      switch (which) {
        case 0: top = px; break;
        case 1: left = px; break;
        case 2: height = std::min(px, largest.height()); break;
        default: width = std::min(px, largest.width()); break;
      }
      f->SetOuterGeometry(left, top, width, height);
    });
  };
  restoreEdge("MainTop", 0);
  restoreEdge("Mainleft", 1);
  restoreEdge("MainHeight", 2);
  restoreEdge("MainWidth", 3);
  h.Step([&] {
    // A window left on a screen that is no longer there would open where nobody sees it, and
    // one partly off the screen with its frame's boxes out of reach.
    const QRect stored = f->OuterGeometry();
    const QRect r = plat::OnAnyScreen(stored) ? plat::FitOnScreen(stored) : frmMain::FirstRunPlacement();
    if (r != stored) f->SetOuterGeometry(r.left(), r.top(), r.width(), r.height());
  });
  h.Step([&] {
    const std::string v = GetSetting("MainWindow");
    if (v.empty()) return;
    const double n = std::nearbyint(LeadingNumber(v));
    if (n < -32768.0 || n > 32767.0) Raise(ErrOverflow);
    switch (static_cast<int>(n)) {
      case 0: f->setWindowState(Qt::WindowNoState); break;
      case 1: f->setWindowState(Qt::WindowMinimized); break;
      case 2: f->setWindowState(Qt::WindowMaximized); break;
      default: Raise(380, "Invalid property value");
    }
  });
  RestoreCheck(h, f->mnuOptionsSfx, "Sfx");
  RestoreCheck(h, f->mnuOptionIndicator, "Indicator");
  RestoreCheck(h, f->mnuOptionsShowComp, "ShowComp");
  RestoreCheck(h, f->mnuOptionsHints, "Hints");
  h.Step([&] {
    const std::string v = GetSetting("History");
    if (v.empty()) return;
    f->mnuHistory0->setChecked(v == "0");
    f->mnuHistory1->setChecked(v == "1");
    f->mnuHistory3->setChecked(v != "0" && v != "1");
  });
  h.Step([] { SetProgramIcon(); });
  h.Step([&] { f->show(); });
  h.Step([&] { f->SettleOuterGeometry(); });
}

void ShutDown() {
  ErrorHandler h("modOSV", "ShutDown", /*showBox=*/false);
  h.Step([] { Archive().CloseArchive(ArchiveHandle); });
  h.Step([] { StopGDIEngine(); });
  h.Step([] { StopGamesEngine(); });
  h.Step([] { DataArchive.reset(); });
  if (MainFormExists()) {
    frmMain& f = MainForm();
    // A minimised window counts as restored to normal; a maximised one is saved as "2" with
    // the normal edges it returns to.
    const bool maximized = !f.isMinimized() && f.isMaximized();
    // Every value goes to the file in one write.
    SettingsBatch batch;
    h.Step([&] { SaveSetting("MainWindow", maximized ? "2" : "0"); });
    QRect g;
    h.Step([&] { g = f.NormalOuterGeometry(); });
    h.Step([&] { SaveSetting("MainTop", PixelsToTwips(g.top())); });
    h.Step([&] { SaveSetting("MainLeft", PixelsToTwips(g.left())); });
    h.Step([&] { SaveSetting("MainHeight", PixelsToTwips(g.height())); });
    h.Step([&] { SaveSetting("MainWidth", PixelsToTwips(g.width())); });
    auto saveCheck = [&](const char* key, QAction* entry) {
      h.Step([&] { SaveSetting(key, entry->isChecked() ? "-1" : "0"); });
    };
    saveCheck("Sfx", f.mnuOptionsSfx);
    saveCheck("Indicator", f.mnuOptionIndicator);
    saveCheck("ShowComp", f.mnuOptionsShowComp);
    saveCheck("Hints", f.mnuOptionsHints);
    h.Step([&] {
      SaveSetting("History", f.mnuHistory0->isChecked() ? "0" : (f.mnuHistory1->isChecked() ? "1" : "3"));
    });
    h.Step([&] { batch.Commit(); });
  }
  EndProgram();
}
