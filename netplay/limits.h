#pragma once
// Every bound NetPlay puts on what a peer may send, or leave unread, in one place. A peer
// that passes one is refused (its message dropped and logged) or closed, as each line says.
#include <cstddef>
#include <cstdint>

namespace netlimit {
// A player name ("GMNI") and one chat line ("GCHT"), in characters: cut at the sender; the
// host cuts a longer name, as the sender does, and refuses a longer chat line.
inline constexpr std::size_t kMaxNameChars = 32;
inline constexpr std::size_t kMaxChatChars = 500;
// A line the host shows on every client ("GMSG") and a boot reason ("GBOO"), in characters:
// a boot reason is cut to it as it is typed, and a client cuts a longer line or reason (one
// of tens of thousands takes the history seconds to lay out); a new game's line carries the
// game's name, which has no bound of its own.
inline constexpr std::size_t kMaxNoticeChars = 1000;
// One message, terminator not counted: a link that sends more without a terminator is closed.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;
// What the host has written to a link that the peer has not taken yet: above this the peer
// does not read, and its link is closed.
inline constexpr std::int64_t kMaxUnsentBytes = 1 << 20;
// Clients at once; a further connection is closed at once.
inline constexpr int kMaxClients = 32;
// A link that has given no name ("GMNI") this long after it was accepted is closed.
inline constexpr double kNameWaitSeconds = 30.0;
// Once "GBOO" is written, the host closes the booted link after this long (its own close
// usually comes first).
inline constexpr double kBootCloseSeconds = 1.0;
// The host's time for its links' messages in one go: what is left waits in the links (their
// senders are held back) for the next go, the next arrival or the link check a tenth of a
// second later, so that a peer that never stops sending cannot hold up the frame loop. A
// client takes its host's messages in goes as long, each after a pause as long.
inline constexpr double kMaxScanSeconds = 0.05;
// A link whose game messages are refused more than kMaxRefusals times within kRefusalSeconds
// is closed: each refusal costs the host a whole game sent back to the link.
inline constexpr int kMaxRefusals = 10;
inline constexpr double kRefusalSeconds = 10.0;
// Game messages waiting for the frame loop; a link whose message would pass it is closed.
inline constexpr int kMaxGameQ = 1000;
// Blocks written to "error_netplay.log" in one run; then one line says that no more are.
inline constexpr int kMaxLogBlocks = 200;
// Socket indices are 16-bit: no node above this can be addressed.
inline constexpr int kMaxNode = 32767;
}  // namespace netlimit
