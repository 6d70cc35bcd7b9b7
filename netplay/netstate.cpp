/*
 * Holds the network game's shared state and the helpers that turn received bytes into messages,
 * fields and numbers. The scans cut a message off a node's RecvBuffer with CutBoundedMessage,
 * SplitMessage parts its tag from its payload, and CutField with Number or NumberIn reads single
 * fields. A malformed field raises an error, and NetErrorHandler hands what it logs to
 * LogNetError, which is bounded by a counter and a flag that ResetNetState clears.
 */
#include "netplay/netstate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/apppath.h"

#include "platform/errorlog.h"
#include "rules/state.h"

std::string HostAddress;
std::int32_t NetPort = 0;
std::int32_t NodeCount = 0;
GrowList<VBool> NodeActive;
GrowList<std::string> RecvBuffer;
bool NetErrorShown = false;
GrowList<std::string> GameQ;
GrowList<std::int32_t> GameQNode;
std::int32_t GameQCount = 0;
std::int32_t GameQSize = 0;
bool HostConfirmedMove = false;
GrowList<LinkState> NodeLink;
int NetLogBlocks = 0;

// Clearing NetErrorShown and NetLogBlocks gives the next session a fresh notice and log allowance;
// the callback in g_notice stays registered.
void ResetNetState() {
  HostAddress.clear();
  NetPort = 0;
  NodeCount = 0;
  NodeActive.Reset();
  RecvBuffer.Reset();
  NetErrorShown = false;
  GameQ.Reset();
  GameQNode.Reset();
  GameQCount = 0;
  GameQSize = 0;
  HostConfirmedMove = false;
  NodeLink.Reset();
  NetLogBlocks = 0;
}

namespace net {
// Text after the number is ignored and exponents are not read, so "12abc" gives 12 and "1e5" gives
// 1. In the default rounding mode halves go to the even neighbour: "2.5" gives 2, "3.5" gives 4.
std::int32_t Number(const std::string& field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  std::string num;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) num += field[i++];
  bool digits = false;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
    num += field[i++];
    digits = true;
  }
  if (i < field.size() && field[i] == '.') {
    num += field[i++];
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
      num += field[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  const double v = std::nearbyint(std::strtod(num.c_str(), nullptr));
  // Must precede the cast, which is undefined for a value out of range. A very long run of digits
  // becomes infinity and is caught here too.
  if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) Raise(ErrOverflow);
  return static_cast<std::int32_t>(v);
}

std::int32_t NumberIn(const std::string& field, std::int32_t lo, std::int32_t hi) {
  const std::int32_t v = Number(field);
  if (v < lo || v > hi) Raise(ErrSubscript);
  return v;
}

std::string CutField(std::string& rest) {
  const std::size_t at = rest.find(FieldSep);
  if (at == std::string::npos) Raise(ErrInvalidCall);
  std::string field = rest.substr(0, at);
  rest.erase(0, at + 1);
  return field;
}

bool CutMessage(std::string& buffer, std::string& msg) {
  const std::size_t at = buffer.find(NulSep);
  if (at == std::string::npos) return false;
  msg = buffer.substr(0, at);
  buffer.erase(0, at + 1);
  return true;
}

Cut CutBoundedMessage(std::string& buffer, std::string& msg) {
  const std::size_t at = buffer.find(NulSep);
  // Exactly kMaxMessageBytes without a terminator is still None, since the terminator may be the
  // next byte to arrive.
  if (at == std::string::npos) return buffer.size() > netlimit::kMaxMessageBytes ? Cut::Overlong : Cut::None;
  if (at > netlimit::kMaxMessageBytes) return Cut::Overlong;
  msg = buffer.substr(0, at);
  buffer.erase(0, at + 1);
  return Cut::Message;
}

std::string Prefix(const std::string& s, std::size_t n) { return s.size() <= n ? s : s.substr(0, n); }

std::string Excerpt(const std::string& msg) {
  constexpr std::size_t kShown = 40;
  std::string out;
  for (std::size_t i = 0; i < msg.size() && i < kShown; ++i) {
    // Unsigned, so that bytes above 127 do not compare as negative and turn into "|".
    const unsigned char c = static_cast<unsigned char>(msg[i]);
    out += c < 32 || c == 127 ? '|' : static_cast<char>(c);
  }
  if (msg.size() > kShown) out += "... (" + std::to_string(msg.size()) + " bytes)";
  return out;
}

bool SplitMessage(const std::string& msg, std::string& tag, std::string& payload) {
  // Only the first brace splits: "GMSG}a}b" gives the payload "a}b".
  const std::size_t at = msg.find('}');
  if (at == std::string::npos) {
    tag.clear();
    payload.clear();
    return false;
  }
  tag = msg.substr(0, at);
  payload = msg.substr(at + 1);
  return true;
}

std::string SeatTableText() {
  std::string t;
  for (int i = 0; i <= 3; ++i) t += std::to_string(PlayerType(i)) + FieldSep + std::to_string(SeatNode(i)) + FieldSep;
  // Drops the separator after the eighth field.
  t.pop_back();
  return t;
}

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Sendable(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\0' && c != '\x01') out += c;
  return out;
}

std::string OneLine(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool brk = s[i] == '\r' || s[i] == '\n';
    // A break adds a blank only if the character before it was no break, so "a\r\n\nb" becomes "a
    // b".
    if (!brk) out += s[i];
    else if (i == 0 || (s[i - 1] != '\r' && s[i - 1] != '\n')) out += ' ';
  }
  return out;
}

std::string PlayerName(const std::string& s) {
  std::string kept;
  kept.reserve(s.size());
  for (char c : s)
    if (c != '\0' && c != '\x01' && c != '\xFF') kept += c;
  // OneLine runs before Trim so that blanks made from breaks at the ends go too: "\r\nBob" ends as
  // "Bob".
  return Prefix(Trim(OneLine(kept)), netlimit::kMaxNameChars);
}
}  // namespace net

namespace {
void (*g_notice)() = nullptr;
}

void SetNetErrorNotice(void (*notice)()) { g_notice = notice; }

void LogNetError(const char* sub, const RuntimeError& err, bool notice) {
  // A peer can make errors at will: the log is bounded, and says so once when it is full.
  if (NetLogBlocks < netlimit::kMaxLogBlocks) {
    ++NetLogBlocks;
    plat::AppendErrorBlock("error_netplay.log", nullptr, sub, err.number, err.description);
  } else if (NetLogBlocks == netlimit::kMaxLogBlocks) {
    // Steps the count one past the limit, so neither branch is taken again until a reset.
    ++NetLogBlocks;
    const std::string line = "\r\nFurther NetPlay errors are not logged in this run.\r\n";
    if (std::FILE* f = std::fopen((AppPath + "error_netplay.log").c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  }
  if (notice && !NetErrorShown) {
    // Set first, so that an error inside the notice itself is logged without a second notice.
    NetErrorShown = true;
    if (g_notice) g_notice();
  }
}
