#pragma once
// The game message queue: the five messages that change the game wait here until the frame
// loop applies them, one per pass.
#include <cstdint>
#include <string>

// Appends a whole received message (tag, "}" and payload) to GameQ; FromNode is the client
// it came from on the host, 0 for a message from the host.
void AddToGameQ(const std::string& Msg, std::int32_t FromNode = 0);
// Takes the oldest message off the queue and applies it; the queue must not be empty. On the
// host a client's message is applied only while that client holds the seat to move, and is
// then relayed to the other clients; any other is dropped and logged.
void ProcessGameQ();
// Empties the queue to its first ten places (a new NetPlay window starts with no waiting message).
void ClearGameQ();
// Sets the current move from a "GUPM" payload: FromX, FromY, ToX, ToY.
void UpdatePieceMove(const std::string& Data);

// A queue that holds this many messages takes no more (a peer flooding it is cut short).
constexpr int kMaxGameQ = 100000;
