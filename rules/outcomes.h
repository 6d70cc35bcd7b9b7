#pragma once
// Captured-king outcomes and lack of material.

void SwapTeams(int OldTeam, int NewTeam);
void ClearBoardOfTeam(int Victim);
void FreezePieces(int Victim);
bool TestLackOfMaterial(int Team);
int FindKingX(int Team);
int FindKingY(int Team);
