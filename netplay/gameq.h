#pragma once
// The game message queue: the five messages that change the game wait here until the frame
// loop applies them, one per pass.
#include <string>

// Appends a whole received message (tag, "}" and payload) to GameQ.
void AddToGameQ(const std::string& Msg);
// Takes the oldest message off the queue and applies it; the queue must not be empty.
void ProcessGameQ();
// Sets the current move from a "GUPM" payload: FromX, FromY, ToX, ToY.
void UpdatePieceMove(const std::string& Data);

// A queue that holds this many messages takes no more (a peer flooding it is cut short).
constexpr int kMaxGameQ = 100000;
