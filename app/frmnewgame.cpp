/*
 * Builds the New Game dialog in code, fills it for one showing and turns the choices into pending
 * settings. ShowModal constructs the dialog, runs Form_Load and then hands control to a script or
 * the modal event loop. The results live in globals because the dialog is destroyed when ShowModal
 * returns. Only cmdStart_Click marks them valid, through NewGameOK, which the New Game command
 * clears before each showing and tests afterwards. Trimmed serves both the Start button's enabling
 * and the stored name, so the two agree on what counts as empty.
 */
#include "app/frmnewgame.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <memory>

#include "app/frmmain.h"
#include "engine/games/games.h"
#include "platform/qtext.h"
#include "platform/screen.h"
#include "rules/state.h"

bool NewGameOK = false;
std::string NewGameName;
// Zero, here and in the capture rule, means that nothing has been chosen yet; Start stores 1 to 3.
std::int32_t NewGameType = 0;
std::int32_t NewKingCaptureRule = 0;
CheckedArray<std::int32_t, 0, 3> NewPlayerType;

void ResetNewGameSettings() {
  NewGameOK = false;
  NewGameName.clear();
  NewGameType = 0;
  NewKingCaptureRule = 0;
  NewPlayerType.Fill(0);
}

namespace {
// Stays installed across showings until SetScript replaces it; an empty function selects the real
// event loop.
frmNewGame::Script g_script;

// The name as the game keeps it: no control characters (they would break the saved-game
// record and NetPlay's separators), no leading or trailing spaces.
std::string Trimmed(const std::string& typed) {
  // The cast matters where char is signed: bytes of non-ASCII letters would be negative there and
  // be dropped as control characters.
  std::string s;
  for (char c : typed)
    if (static_cast<unsigned char>(c) >= 32) s += c;
  // Trimming follows the filtering, so spaces hidden behind a control character go too: a tab, a
  // space and "Keep " becomes " Keep ", then b = 1, e = 4 and the result is "Keep".
  std::size_t b = s.find_first_not_of(' ');
  // Text that is empty or all spaces ends here; substr would throw with npos as its start.
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

QFont DialogFont(bool bold) {
  return plat::Face(QStringLiteral("Times New Roman"), 9.75, bold, false);
}

QLabel* MakeLabel(QWidget* parent, const char* caption, int x, int y, int w, int h) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(DialogFont(true));
  l->setGeometry(x, y, w, h);
  return l;
}

// Radio buttons under one parent exclude each other, so each group box must be the parent of its
// own three. The position is relative to that box.
QRadioButton* MakeOption(QWidget* parent, const char* caption, int y) {
  auto* o = new QRadioButton(QString::fromUtf8(caption), parent);
  o->setFont(DialogFont(false));
  o->setGeometry(24, y, 113, 17);
  return o;
}

QGroupBox* MakeFrame(QWidget* parent, const char* caption, int x, int y, int w, int h) {
  auto* f = new QGroupBox(QString::fromUtf8(caption), parent);
  f->setFont(DialogFont(true));
  f->setGeometry(x, y, w, h);
  return f;
}
}  // namespace

frmNewGame::frmNewGame(QWidget* owner) : QDialog(owner), owner_(owner) {
  setWindowTitle("Ostrevale: New Game");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(327, 349);

  lblGameName = MakeLabel(this, "Na&me:", 16, 16, 41, 17);
  txtGameName = new QLineEdit(this);
  txtGameName->setFont(DialogFont(false));
  txtGameName->setGeometry(56, 16, 257, 25);
  lblGameName->setBuddy(txtGameName);

  fraAlliance = MakeFrame(this, "Type of Game", 16, 48, 145, 105);
  optGameType[0] = MakeOption(fraAlliance, "Allied &Neighbors", 24);
  optGameType[1] = MakeOption(fraAlliance, "C&rossroad Allies", 48);
  optGameType[2] = MakeOption(fraAlliance, "&Anarchy", 72);
  // With one option checked from the start in each group, cmdStart_Click always finds a choice to
  // store.
  optGameType[0]->setChecked(true);

  fraKingCapture = MakeFrame(this, "Captured King Results", 168, 48, 145, 105);
  optKingCapture[0] = MakeOption(fraKingCapture, "Kingdom &Gained", 24);
  optKingCapture[1] = MakeOption(fraKingCapture, "Kingdom L&ost", 48);
  optKingCapture[2] = MakeOption(fraKingCapture, "Kingdom Fro&zen", 72);
  optKingCapture[0]->setChecked(true);

  fraPlayers = MakeFrame(this, "Player Setup", 16, 160, 297, 129);
  static const char* const kSeatCaptions[4] = {"&White Player:", "&Blue Player:", "Blac&k Player:",
                                               "Re&d Player:"};
  for (int i = 0; i < 4; ++i) {
    lblPlayer[i] = MakeLabel(fraPlayers, kSeatCaptions[i], 0, 24 + 24 * i, 89, 17);
    lblPlayer[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbPlayer[i] = new QComboBox(fraPlayers);
    cmbPlayer[i]->setFont(DialogFont(false));
    cmbPlayer[i]->setEditable(false);
    // An entry's position is the player kind itself, read in Form_Load and written in
    // cmdStart_Click, so the order must not change.
    cmbPlayer[i]->addItems({"Human", "Computer - Aggressive", "Computer - Balanced", "Computer - Defensive"});
    cmbPlayer[i]->setGeometry(96, 24 + 24 * i, 185, cmbPlayer[i]->sizeHint().height());
    lblPlayer[i]->setBuddy(cmbPlayer[i]);
    // A buddy gets the focus only through the label's Alt shortcut; the filter adds the same for a
    // mouse click.
    lblPlayer[i]->installEventFilter(this);
  }
  lblGameName->installEventFilter(this);

  cmdStart = new QPushButton("&Start New Game", this);
  cmdStart->setFont(DialogFont(false));
  cmdStart->setGeometry(48, 304, 129, 33);
  cmdStart->setDefault(true);
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setFont(DialogFont(false));
  cmdCancel->setGeometry(200, 304, 81, 33);

  // Tab order: name, the six options, the four seats, Start, Cancel.
  QWidget* order[] = {txtGameName,       optGameType[0],    optGameType[1],    optGameType[2],
                      optKingCapture[0], optKingCapture[1], optKingCapture[2], cmbPlayer[0],
                      cmbPlayer[1],      cmbPlayer[2],      cmbPlayer[3],      cmdStart,
                      cmdCancel};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(txtGameName, &QLineEdit::textChanged, this, [this] { txtGameName_Change(); });
  connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Escape and the close box reject the dialog: the same as Cancel.
}

void frmNewGame::Form_Load() {
  if (owner_) {
    // The main window reports its own outer frame; another owner is measured by its Qt frame.
    // Without an owner the dialog is not positioned here.
    const QRect main = MainFormExists() ? MainForm().OuterGeometry() : owner_->frameGeometry();
    plat::CentreFrameOver(*this, main.left(), main.top(), main.width(), main.height());
  }
  for (int i = 0; i < 4; ++i) {
    // A kind outside the list falls back to entry 0, Human, so that no seat is left without a
    // selection.
    int kind = PlayerType(i);
    cmbPlayer[i]->setCurrentIndex(kind >= 0 && kind < cmbPlayer[i]->count() ? kind : 0);
  }
  txtGameName->setText(plat::ToQ(MakeRandomGameName()));
  txtGameName_Change();  // setText of an equal text emits nothing
  // The suggested name is selected whole, so the first key typed replaces it.
  txtGameName->setSelection(0, static_cast<int>(txtGameName->text().size()));
  txtGameName->setFocus();
}

void frmNewGame::txtGameName_Change() {
  cmdStart->setEnabled(!Trimmed(plat::FromQ(txtGameName->text())).empty());
}

void frmNewGame::cmdStart_Click() {
  NewGameOK = true;
  NewGameName = Trimmed(plat::FromQ(txtGameName->text()));
  for (int i = 0; i < 3; ++i) {
    // The settings count from 1: the third button, i = 2, is stored as 3.
    if (optGameType[i]->isChecked()) NewGameType = i + 1;
    if (optKingCapture[i]->isChecked()) NewKingCaptureRule = i + 1;
  }
  for (int i = 0; i < 4; ++i) NewPlayerType(i) = cmbPlayer[i]->currentIndex();
  accept();
}

// Leaves the pending settings untouched, so NewGameOK keeps the false it was given before the
// showing.
void frmNewGame::cmdCancel_Click() { reject(); }

bool frmNewGame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == lblGameName) {
      txtGameName->setFocus();
      // The press is consumed here; other events go on to QDialog.
      return true;
    }
    for (int i = 0; i < 4; ++i) {
      if (watched == lblPlayer[i]) {
        cmbPlayer[i]->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string frmNewGame::MakeRandomGameName() {
  static const std::array<const char*, 15> kFirst = {
      "Castle", "Dungeon", "King's", "Queen's", "Rook's", "Bishop's", "Battlefield", "Warrior's",
      "Knight's", "Pawn's", "Moat", "Enemy", "Defender's", "Remote", "Attacker's"};
  static const std::array<const char*, 15> kSecond = {
      "Assault", "Pawn", "King", "Queen", "Knight", "Bishop", "Castle", "Dungeon",
      "Rook", "Plan", "Keep", "Enemy", "Ally", "Attacker", "Defender"};
  auto draw = [](const std::array<const char*, 15>& words) {
    // Scales the random number to an index, 0.5 giving 7.5 and so 7; the clamp below keeps it
    // within 0 to 14.
    int k = static_cast<int>(Rnd() * 15.0);
    return std::string(words[static_cast<std::size_t>(k < 0 ? 0 : (k > 14 ? 14 : k))]);
  };
  std::string first, second;
  // Both words are drawn again on a clash, such as "King's" with "King", which share "King".
  do {
    first = draw(kFirst);
    second = draw(kSecond);
  } while (first.substr(0, 4) == second.substr(0, 4));
  return first + " " + second;
}

void frmNewGame::SetScript(Script script) { g_script = std::move(script); }

void frmNewGame::ShowModal(QWidget* owner) {
  // Each showing is a fresh dialog: the seats from the current game, a new random name.
  auto dialog = std::make_unique<frmNewGame>(owner);
  // Runs before the script too, so a script finds the seats and name already filled in.
  dialog->Form_Load();
  if (g_script) {
    g_script(*dialog);
  } else {
    dialog->exec();
  }
}
