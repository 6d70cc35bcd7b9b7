// The desktop seams on the Qt toolkit: QFileDialog, QDesktopServices and QSoundEffect.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <atomic>

#include "platform/desktop.h"
#include "platform/desktop_qt.h"
#include "platform/qtext.h"

namespace plat {
namespace {
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "*.*" means every file on the dialogs' home platform; here that is "*".
QString Patterns(const std::string& pattern) {
  QString p = ToQ(pattern);
  p.replace(';', ' ');
  QStringList out;
  for (const QString& one : p.split(' ', Qt::SkipEmptyParts)) out << (one == "*.*" ? QStringLiteral("*") : one);
  return out.join(' ');
}

QStringList NameFilters(const std::vector<FilterPair>& pairs) {
  QStringList filters;
  for (const auto& f : pairs) {
    QString desc = ToQ(f.description);
    const QString tail = "(" + ToQ(f.pattern) + ")";
    if (desc.endsWith(tail)) desc.chop(tail.size());
    filters << desc.trimmed() + " (" + Patterns(f.pattern) + ")";
  }
  return filters;
}

}  // namespace

void ConfigureFileDialog(QFileDialog& dlg, const FileDialogRequest& r) {
  dlg.setWindowTitle(ToQ(r.title));
  dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.save ? QFileDialog::AnyFile
                         : ((r.flags & kOfnFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
  if (r.save && !(r.flags & kOfnOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = NameFilters(r.filters);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (r.save && !r.defaultExt.empty()) {
    QString ext = ToQ(r.defaultExt);
    while (ext.startsWith('.')) ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);
  }
  if (!r.initialFile.empty()) {
    const QFileInfo info(FromPath(r.initialFile));
    if (info.isAbsolute()) dlg.setDirectory(info.absolutePath());
    dlg.selectFile(info.fileName());
  }
}

namespace {
std::string RunQtDialog(const FileDialogRequest& r) {
  QFileDialog dlg(r.owner);
  ConfigureFileDialog(dlg, r);
  if (dlg.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dlg.selectedFiles();
  return chosen.isEmpty() ? std::string() : ToPath(chosen.first());
}

void OpenQt(QWidget*, const std::string& target) {
  const QString t = ToQ(target);
  const bool web = t.contains("://") || t.startsWith("www.", Qt::CaseInsensitive) ||
                   t.startsWith("mailto:", Qt::CaseInsensitive);
  QDesktopServices::openUrl(web ? QUrl::fromUserInput(t) : QUrl::fromLocalFile(FromPath(target)));
}

// One effect for the whole program: a new sound replaces one still playing. Without an
// audio device the effect plays nothing.
void PlayQt(const std::string& path) {
  static QPointer<QSoundEffect> effect;
  if (!QCoreApplication::instance()) return;
  if (!effect) {
    effect = new QSoundEffect(QCoreApplication::instance());
    effect->setObjectName(QStringLiteral("sfx"));
  }
  effect->stop();
  const QUrl url = QUrl::fromLocalFile(FromPath(path));
  if (effect->source() == url) effect->setSource(QUrl());  // the file may have been rewritten
  effect->setSource(url);
  effect->play();
}

// What the desktop says on every sound or click when it lacks an audio device or a handler
// for documents and web pages: once a run is enough.
enum Notice { kNoAudio, kNoHandler, kNoticeCount };
std::atomic<bool> g_said[kNoticeCount];
QtMessageHandler g_nextHandler = nullptr;

int NoticeOf(const QString& msg) {
  if (msg.startsWith(QLatin1String("No audio device detected"))) return kNoAudio;
  if (msg.startsWith(QLatin1String("This plugin does not support QPlatformServices::open")) ||
      msg.startsWith(QLatin1String("Unable to detect a web browser to launch")) ||
      msg.startsWith(QLatin1String("Unable to detect a launcher for")))
    return kNoHandler;
  return -1;
}

void QuietRepeats(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  const int notice = NoticeOf(msg);
  if (notice >= 0 && g_said[notice].exchange(true)) return;
  if (g_nextHandler) g_nextHandler(type, context, msg);
}
}  // namespace

void InstallDesktop() {
  SetFileDialogHandler(RunQtDialog);
  SetDocumentOpener(OpenQt);
  SetSoundPlayer(PlayQt);
  // In front of whatever handles messages now; installing twice keeps one filter.
  const QtMessageHandler previous = qInstallMessageHandler(QuietRepeats);
  if (previous != QuietRepeats) g_nextHandler = previous;
}

void ForgetDesktopNotices() {
  for (auto& said : g_said) said = false;
}
}  // namespace plat
