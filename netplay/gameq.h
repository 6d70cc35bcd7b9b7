#pragma once
// The game message queue: the five messages that change the game wait here until the frame
// loop applies them, one per pass.
#include <cstdint>
#include <string>

// Appends a whole received message (tag, "}" and payload) to GameQ; FromNode is the client
// it came from on the host, 0 for a message from the host.
void AddToGameQ(const std::string& Msg, std::int32_t FromNode = 0);
// Takes the oldest message off the queue and applies it once it passes the checks of
// netplay/checks.h; on the host a client's message is then relayed to the other clients. A
// refused message is dropped and logged ("error_netplay.log"), and on the host its sender
// is caught up again; the next one is then taken in the same call. At most one is applied.
void ProcessGameQ();
// Empties the queue to its first ten places (a new NetPlay window starts with no waiting message).
void ClearGameQ();
// Sets the current move from a "GUPM" payload: FromX, FromY, ToX, ToY.
void UpdatePieceMove(const std::string& Data);

// Drops every waiting message that came from `Node` (a node that left or is caught up again).
void DropGameQFrom(std::int32_t Node);
