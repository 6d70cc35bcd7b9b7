// The chat history: system lines, chat lines, speaker colours and sending a typed line.
#include "netplay/frmchat.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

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
QColor ToColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

// The chat history

void frmChat::TrimFront(std::size_t newLength) {
  if (history_.size() + newLength <= 15000) return;
  // Back to a line start, about the last 12000 characters; a history shorter than that
  // keeps all it has.
  if (history_.size() <= 12000) return;
  const std::size_t start = history_.size() - 12000;  // counted from 1
  const std::size_t at = history_.substr(0, start).rfind("\r\n");
  const std::size_t p = at == std::string::npos ? 0 : at + 1;
  std::size_t cut = std::min(p + 1, history_.size());
  history_.erase(0, cut);
  while (cut > 0 && !runs_.empty()) {
    Run& r = runs_.front();
    if (r.text.size() <= cut) {
      cut -= r.text.size();
      runs_.erase(runs_.begin());
    } else {
      r.text.erase(0, cut);
      cut = 0;
    }
  }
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
  const bool italic = net::Trim(Label).rfind("\xBB", 0) == 0;
  h.Step([&] { Append({Label + ": ", Color, true, italic}); });
  h.Step([&] { Append({Text + "\r\n", Color, false, italic}); });
}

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
  if (NetMode == 2) {
    h.Step([&] { AddChat(" \xBB" + MyName, text, PlayerColor(MyNode)); });
    h.Step([&] { SendToAll("GCHT}0" + FieldSep + text, 0); });
  } else {
    h.Step([&] { SendToClient(0, "GCHT}" + text); });
  }
  h.Step([&] { txtChat->clear(); });
}

