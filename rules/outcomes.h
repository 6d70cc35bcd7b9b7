#pragma once
// Captured-king outcomes and lack of material.
#include "rules/state.h"

void SwapTeams(int OldTeam, int NewTeam);
void ClearBoardOfTeam(int Victim);
void FreezePieces(int Victim);
bool TestLackOfMaterial(int Team);
int FindKingX(int Team);
int FindKingY(int Team);
// The team that has won once the teams marked in `Out` are out, under `GameType`, with its
// ally in `CoWinner` (0 in Anarchy); 0 while the game goes on.
int WinnerWhenOut(int GameType, const CheckedArray<VBool, 1, 4>& Out, int& CoWinner);
