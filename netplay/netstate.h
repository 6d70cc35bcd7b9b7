#pragma once
// NetPlay state that outlives the NetPlay window, the pieces of the message frame, and the
// error handler of the NetPlay window ("error_netplay.log").
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "platform/checked.h"
#include "platform/errorlog.h"
#include "platform/errors.h"
#include "netplay/limits.h"
#include "rules/shared.h"
#include "rules/state.h"

// Joining: the host's address and the port (hosting: the port to listen on).
extern std::string HostAddress;
extern std::int32_t NetPort;
// Highest node number in use; the nodes are 0..NodeCount. NodeName lives in rules/shared.h.
extern std::int32_t NodeCount;
extern GrowList<VBool> NodeActive;
// Text received on each node's link not yet cut into messages.
extern GrowList<std::string> RecvBuffer;
// The NetPlay error notice has been shown in this run.
extern bool NetErrorShown;
// Game messages waiting for the frame loop: GameQ(1) is the oldest, GameQ(0) unused.
extern GrowList<std::string> GameQ;
// By the same index, the client node a waiting message came from on the host (0: none, as
// on a client, whose messages all come from its host).
extern GrowList<std::int32_t> GameQNode;
extern std::int32_t GameQCount;
extern std::int32_t GameQSize;
// On a client: the last game message it applied was the host's "GUGS}3", so the current
// move stands confirmed and the host's "GAMV" for it may follow.
extern bool HostConfirmedMove;

// What the host knows of each client's link, by node (same bounds as NodeActive).
struct LinkState {
  bool named = false;      // its "GMNI" has been taken (once per link)
  bool caughtUp = false;   // it has the game: game messages go to it and count from it
  bool catchUpDue = false; // to be caught up as soon as the host's game allows it
  double openedAt = 0;     // monotonic seconds when the link was accepted
  double closeAt = 0;      // when above 0, the link is closed then (it was booted)
  std::uint64_t id = 0;    // which link: a slot taken again holds another
  // When its last game messages were refused (a ring), and how many were in all.
  std::array<double, netlimit::kMaxRefusals> refusedAt{};
  std::size_t refusals = 0;
};
extern GrowList<LinkState> NodeLink;
// Blocks written to "error_netplay.log" in this run.
extern int NetLogBlocks;

// Resets everything above (and the shared NetPlay items of rules/shared.h are left alone).
void ResetNetState();

namespace net {
// The value of the leading number of a field (0 when it starts with none), rounded to a
// 32-bit integer; a value beyond 32 bits raises 6 (Overflow).
std::int32_t Number(const std::string& field);
// The same, raising 9 (Subscript out of range) unless lo <= value <= hi.
std::int32_t NumberIn(const std::string& field, std::int32_t lo, std::int32_t hi);
// Cuts the field before the first FieldSep off `rest` (which keeps what follows it); raises 5
// when `rest` holds no FieldSep.
std::string CutField(std::string& rest);
// Cuts the first complete message (without its NulSep) off `buffer`; false when none is there.
bool CutMessage(std::string& buffer, std::string& msg);
// The same within the bound of one message: Overlong when the buffer holds more than
// kMaxMessageBytes before its first terminator (the link is then closed; nothing is cut).
enum class Cut { None, Message, Overlong };
Cut CutBoundedMessage(std::string& buffer, std::string& msg);
// `s` cut to at most `n` characters.
std::string Prefix(const std::string& s, std::size_t n);
// A short printable picture of a message for a log line: its first characters, with the
// separators and other control characters shown as "|".
std::string Excerpt(const std::string& msg);
// The tag is the text before the first "}", the payload what follows it; false (both empty)
// for a message without "}".
bool SplitMessage(const std::string& msg, std::string& tag, std::string& payload);
// The seat table: for seats 0..3 the player type and the node, eight fields.
std::string SeatTableText();
// Trims leading and trailing blanks.
std::string Trim(const std::string& s);
// Removes the two characters the frame cannot carry (codes 0 and 1).
std::string Sendable(const std::string& s);
// The text on one line: each run of line breaks (CR, LF) becomes one blank. A name or a chat
// line is one line of the history; a break in it would let its sender write lines that read
// as another speaker's or as the host's own. A one-line field keeps what is pasted into it.
std::string OneLine(const std::string& s);
// A player's name as the node list can carry it: without the wire's markers (codes 0 and 1,
// and 255, which marks a vacant slot), on one line, without blanks around it, cut to
// kMaxNameChars. The connect dialog takes a typed name so, and the host a received one.
std::string PlayerName(const std::string& s);
}  // namespace net

// Writes the NetPlay error block for `sub` and, the first time in a run, the notice line in
// the chat history (when the NetPlay window is open). Without `notice` only the block is
// written (the window's unload, which is going away with its history).
void LogNetError(const char* sub, const RuntimeError& err, bool notice = true);
void SetNetErrorNotice(void (*notice)());

// The NetPlay window's handler: each failed step goes to "error_netplay.log" (no Module line)
// and the procedure goes on.
class NetErrorHandler : public ErrorHandler {
 public:
  explicit NetErrorHandler(const char* sub, bool notice = true) : ErrorHandler(nullptr, sub), notice_(notice) {}

 protected:
  void Log(const RuntimeError& err) override { LogNetError(Sub(), err, notice_); }

 private:
  bool notice_;
};
