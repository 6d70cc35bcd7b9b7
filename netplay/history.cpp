// The chat history: system lines, chat lines, speaker colours and sending a typed line.
#include "netplay/frmchat.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <string_view>

#include "netplay/chatparts.h"
#include "netplay/checks.h"
#include "netplay/gameq.h"
#include "netplay/limits.h"
#include "netplay/netstate.h"
#include "platform/clock.h"
#include "platform/qtext.h"
#include "rules/board.h"
#include "rules/savegame.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "rules/state.h"

using chat::SystemLine;

namespace {
// The lowest byte is red, the next green and the third blue, so 0x7F0000 gives a blue of 127.
QColor ToColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

// The chat history

namespace {
// The characters of `text` in the history's document, where a CR LF is one line break.
std::size_t DocumentLength(std::string_view text) {
  std::size_t n = text.size();
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string_view::npos; at += 2) --n;
  return n;
}
}  // namespace

void frmChat::TrimFront(std::size_t newLength) {
  if (history_.size() + newLength <= 15000) return;
  // Back to a line start, about the last 12000 characters; a history shorter than that
  // keeps all it has.
  if (history_.size() <= 12000) return;
  const std::size_t start = history_.size() - 12000;  // counted from 1
  const std::size_t at = history_.substr(0, start).rfind("\r\n");
  const std::size_t p = at == std::string::npos ? 0 : at + 1;
  std::size_t cut = std::min(p + 1, history_.size());
  const std::size_t removed = DocumentLength(std::string_view(history_).substr(0, cut));
  history_.erase(0, cut);
  auto first = runs_.begin();
  while (cut > 0 && first != runs_.end()) {
    if (first->text.size() <= cut) {
      cut -= first->text.size();
      ++first;
    } else {
      first->text.erase(0, cut);
      cut = 0;
    }
  }
  runs_.erase(runs_.begin(), first);
  // Only the oldest lines leave the document: the rest is not laid out again. Should the
  // window and the history differ after all (a cut within a line break), it is drawn anew.
  QTextCursor c(txtHistory->document());
  c.setPosition(0);
  const int end = txtHistory->document()->characterCount() - 1;
  c.setPosition(std::min(static_cast<int>(removed), end), QTextCursor::KeepAnchor);
  c.removeSelectedText();
  if (static_cast<std::size_t>(txtHistory->document()->characterCount()) != DocumentLength(history_) + 1)
    RenderHistory();
}

void frmChat::RenderHistory() {
  txtHistory->clear();
  QTextCursor c(txtHistory->document());
  for (const Run& r : runs_) {
    QTextCharFormat fmt;
    fmt.setForeground(ToColor(r.color));
    fmt.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(r.italic);
    c.movePosition(QTextCursor::End);
    c.insertText(plat::ToQ(r.text), fmt);
  }
}

// history_ and runs_ take the text before it is converted for display, because TrimFront counts in
// their bytes.
void frmChat::Append(const Run& run) {
  history_ += run.text;
  runs_.push_back(run);
  QTextCursor c(txtHistory->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat fmt;
  fmt.setForeground(ToColor(run.color));
  fmt.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
  fmt.setFontItalic(run.italic);
  // Inserted as text: whatever a peer sends is never read as markup.
  c.insertText(plat::ToQ(run.text), fmt);
  // Moves the widget's own cursor to the end, so that the newest line scrolls into view.
  txtHistory->setTextCursor(c);
}

void frmChat::AddMessage(const std::string& Text, std::uint32_t Color) {
  NetErrorHandler h("AddMessage");
  h.Step([&] { TrimFront(Text.size()); });
  h.Step([&] { Append({Text + "\r\n", Color, false, false}); });
}

void frmChat::AddChat(const std::string& Label, const std::string& Text, std::uint32_t Color) {
  NetErrorHandler h("AddChat");
  h.Step([&] { TrimFront(Text.size()); });
  // Trimmed first, because the host's own label has a space before the \xBB.
  const bool italic = net::Trim(Label).rfind("\xBB", 0) == 0;
  h.Step([&] { Append({Label + ": ", Color, true, italic}); });
  h.Step([&] { Append({Text + "\r\n", Color, false, italic}); });
}

// A node holding several seats gets the colour of the lowest one; a node without a human seat
// keeps the green set first.
std::uint32_t frmChat::PlayerColor(int Node) {
  NetErrorHandler h("PlayerColor");
  static const std::uint32_t seatColours[4] = {Rgb(255, 255, 255), Rgb(0, 0, 127), Rgb(0, 0, 0), Rgb(127, 0, 0)};
  std::uint32_t color = Rgb(0, 127, 0);
  h.Step([&] {
    for (int i = 0; i <= 3; ++i)
      if (PlayerType(i) == PlayerHuman && SeatNode(i) == Node) {
        color = seatColours[i];
        return;
      }
  });
  return color;
}

void frmChat::cmdChat_Click() {
  NetErrorHandler h("cmdChat.Click");
  // The frame cannot carry the characters of code 0 and 1: they are left out. A pasted text
  // goes as one line.
  const std::string text =
      net::Prefix(net::Sendable(net::Trim(net::OneLine(plat::FromQ(txtChat->text())))), netlimit::kMaxChatChars);
  if (text.empty()) return;
  // SendToAll starts at node 1, so the host adds its own line here; a client only sends to link 0
  // and shows nothing itself.
  if (NetMode == 2) {
    h.Step([&] { AddChat(" \xBB" + MyName, text, PlayerColor(MyNode)); });
    h.Step([&] { SendToAll("GCHT}0" + FieldSep + text, 0); });
  } else {
    h.Step([&] { SendToClient(0, "GCHT}" + text); });
  }
  h.Step([&] { txtChat->clear(); });
}

