/*
 * Builds the connect dialog in code and turns its three fields into the shared MyName, NetPort and
 * HostAddress. ShowModal makes a dialog, lets Form_Load fit it to NetMode, then runs either the
 * installed script or the modal loop. NetMode must therefore hold its value before the call. Edits
 * re-evaluate the Connect button, and both ways of closing end in done(), which resets NetMode
 * unless Connect came first.
 */
#include "netplay/frmconnect.h"

#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "netplay/limits.h"
#include "netplay/netstate.h"
#include "platform/qtext.h"
#include "rules/shared.h"
#include "rules/shell.h"

namespace {
// Outlives the single dialog: once set, it replaces the modal loop for later calls too, until an
// empty function is set.
frmConnect::Script g_script;

QFont SansFont(bool bold) {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(8.25);
  f.setBold(bold);
  return f;
}

// Layout positions are in twips, 15 to a pixel.
void Place(QWidget* w, int left, int top, int width, int height) {
  // Whole-number division; the positions used here are multiples of 15, so nothing is lost: 4065
  // twips give 271 pixels.
  w->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

QLabel* MakeLabel(QWidget* parent, const char* caption, int l, int t, int w, int h) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(SansFont(false));
  Place(label, l, t, w, h);
  return label;
}

// Removes inner spaces as well as outer ones, so "53 37" becomes "5337"; tabs stay.
std::string NoBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}
}  // namespace

frmConnect::frmConnect(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Ostrevale (NetPlay)"));
  setFixedSize(4065 / 15, 2490 / 15);
  setFont(SansFont(false));
  lblConnectType = MakeLabel(this, "Hosting ...", 240, 120, 1935, 255);
  lblConnectType->setFont(SansFont(true));
  lblName = MakeLabel(this, "Name:", 240, 480, 735, 255);
  txtName = new QLineEdit(this);
  Place(txtName, 1080, 480, 2775, 285);
  txtName->setMaxLength(static_cast<int>(netlimit::kMaxNameChars));
  lblIP = MakeLabel(this, "IP/Machine:", 120, 960, 975, 255);
  txtIP = new QLineEdit(QHostInfo::localHostName(), this);
  Place(txtIP, 1200, 960, 1215, 285);
  lblPort = MakeLabel(this, "Port:", 2520, 960, 375, 255);
  txtPort = new QLineEdit(QStringLiteral("5337"), this);
  Place(txtPort, 3000, 960, 735, 285);
  cmdConnect = new QPushButton(QStringLiteral("&Connect"), this);
  Place(cmdConnect, 960, 1440, 2055, 495);
  // Starts disabled because the name is empty; the first edit that completes the fields enables
  // it.
  cmdConnect->setEnabled(false);
  cmdConnect->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  Place(cmdCancel, 1320, 2040, 1335, 375);
  for (QWidget* w : std::initializer_list<QWidget*>{txtName, txtIP, txtPort, cmdConnect, cmdCancel})
    w->setFont(SansFont(false));
  QWidget::setTabOrder(txtName, txtIP);
  QWidget::setTabOrder(txtIP, txtPort);
  QWidget::setTabOrder(txtPort, cmdConnect);
  QWidget::setTabOrder(cmdConnect, cmdCancel);
  txtName->setFocus();
  // One handler serves all three fields, since the rule spans them. Connected after the default
  // texts are set, so building the dialog does not trigger it.
  for (QLineEdit* e : {txtName, txtIP, txtPort}) connect(e, &QLineEdit::textChanged, this, [this] { txtName_Change(); });
  connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmConnect::Form_Load() {
  int left = 0, top = 0, width = 0, height = 0;
  if (Shell().MainWindowGeometry(left, top, width, height)) {
    const QRect own = frameGeometry();
    // Centres on the main window: left 100, width 800 and an own width of 271 give 100 + 400 - 135
    // = 365.
    move(left + width / 2 - own.width() / 2, top + height / 2 - own.height() / 2);
  }
  if (NetMode == 1) {
    lblIP->setVisible(false);
    txtIP->setVisible(false);
    lblConnectType->setText(QStringLiteral("Hosting ..."));
  } else {
    lblConnectType->setText(QStringLiteral("Connecting ..."));
  }
}

void frmConnect::txtName_Change() {
  // A name of nothing a name can carry is no name.
  bool on = !net::PlayerName(plat::FromQ(txtName->text())).empty() && !net::Trim(plat::FromQ(txtPort->text())).empty();
  // The address counts only when joining; a host never sees that field.
  if (NetMode != 1) on = on && !NoBlanks(plat::FromQ(txtIP->text())).empty();
  cmdConnect->setEnabled(on);
}

void frmConnect::cmdConnect_Click() {
  MyName = net::PlayerName(plat::FromQ(txtName->text()));
  // A port beyond 32 bits is stored as 0; listening or connecting then reports it.
  try {
    NetPort = net::Number(NoBlanks(plat::FromQ(txtPort->text())));
  } catch (const RuntimeError&) {
    NetPort = 0;
  }
  // When hosting, HostAddress keeps whatever it held before.
  if (NetMode != 1) HostAddress = net::Trim(plat::FromQ(txtIP->text()));
  // Must precede accept(), which runs done() at once; otherwise done() would take this for a
  // cancel.
  connected_ = true;
  accept();
}

void frmConnect::cmdCancel_Click() { reject(); }

void frmConnect::done(int r) {
  // Every close that is not Connect counts as Cancel.
  if (!connected_) NetMode = 0;
  closed_ = true;
  QDialog::done(r);
}

void frmConnect::SetScript(Script script) { g_script = std::move(script); }

void frmConnect::ShowModal(QWidget* owner) {
  auto dialog = std::make_unique<frmConnect>(owner);
  dialog->Form_Load();
  if (g_script) {
    g_script(*dialog);
    // Without this, a dialog left open would be destroyed without passing through done(), and
    // NetMode would keep its value.
    if (!dialog->closed_) dialog->reject();
  } else {
    dialog->exec();
  }
}
