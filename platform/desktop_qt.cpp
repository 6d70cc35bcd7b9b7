// The desktop seams on the Qt toolkit: QFileDialog, QDesktopServices and QSoundEffect.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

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
// audio device the effect reports it once and plays nothing.
void PlayQt(const std::string& path) {
  static QSoundEffect* effect = nullptr;
  if (!QCoreApplication::instance()) return;
  if (!effect) effect = new QSoundEffect(QCoreApplication::instance());
  effect->stop();
  const QUrl url = QUrl::fromLocalFile(FromPath(path));
  if (effect->source() == url) effect->setSource(QUrl());  // the file may have been rewritten
  effect->setSource(url);
  effect->play();
}
}  // namespace

void InstallDesktop() {
  SetFileDialogHandler(RunQtDialog);
  SetDocumentOpener(OpenQt);
  SetSoundPlayer(PlayQt);
}
}  // namespace plat
