#pragma once
// The checks every received message passes, on the host and on a client, without Qt: what a
// message may do on arrival (its route, with the bounds of a link) and, for the five game
// messages, whether the game as it stands now allows it. The host is the authority: it takes
// from a client only what a person's turn at the seat to move produces.
#include <string>

namespace net {

// What the receive path does with one message as it arrives.
enum class Route {
  Ignore,  // not a tag for this side: dropped without a trace
  Handle,  // handled at once (names, chat, node lists, ...)
  Queue,   // one of the game messages: into the game queue, judged when the frame loop takes it
  Refuse,  // dropped and logged; the link stays
  Close,   // dropped and logged; the link is closed
};
struct Judgement {
  Route route = Route::Ignore;
  std::string reason;  // for Refuse and Close
};

// On the host: a message from client `node`.
Judgement RouteOnHost(int node, const std::string& msg);
// On a client: a message from its host.
Judgement RouteOnClient(const std::string& msg);

// The node with the most game messages waiting in the queue; `sender` unless another holds
// more.
int HeaviestQueuedNode(int sender);

// A game message judged against this machine's game as it stands now.
struct Verdict {
  bool accepted = true;
  std::string reason;  // why it is refused
};
// On the host: from client `node`, taken off the game queue.
Verdict CheckFromClient(int node, const std::string& msg);
// On a client: from the host, taken off the game queue.
Verdict CheckFromHost(const std::string& msg);

// The fields of a received "GUPM" and "GAMV" as the appliers read them; raise on a missing
// field or a number out of range.
void ReadSquares(const std::string& payload, int (&squares)[4]);
void ReadPawnOption(const std::string& payload, int& kind, int& arg1, int& arg2);

}  // namespace net
