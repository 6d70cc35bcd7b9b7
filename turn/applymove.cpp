// One skeleton of eight steps applies every move; the three appliers differ only where the
// move was already settled elsewhere (a received move) or the computer decides (its move).
#include "platform/errorlog.h"
#include "platform/msgbox.h"
#include "rules/board.h"
#include "rules/dungeons.h"
#include "rules/outcomes.h"
#include "rules/shared.h"
#include "rules/shell.h"
#include "turn/frmpawnoptions.h"
#include "turn/pawnoptions.h"
#include "turn/legality.h"
#include "turn/sound.h"
#include "turn/turn.h"

namespace {

// A probe only asks what the board would become (see turn/legality.h).
enum class Mover { Person, Received, Computer, Probe };

BoardSquare& From() { return Board(MoveFromX, MoveFromY); }
BoardSquare& To() { return Board(MoveToX, MoveToY); }

class MoveApplier {
 public:
  MoveApplier(Mover who, const char* module, const char* sub) : who_(who), h_(module, sub, who != Mover::Probe) {}
  void Run();

 private:
  void Start();
  void CastleRightStep();
  void MoveStep();
  void LackOfMaterial(int victim);
  void KingdomRule(int fallen, int captor);
  void PawnOptions();
  void ReceivedPawnOption();
  void Send();
  void TurnAdvance();

  void PlainMove();
  void History(bool captured);
  void Sound(const char* entry) {
    if (who_ == Mover::Probe) return;
    h_.Step([&] { PlaySound(entry); });
  }
  void Victory() {
    h_.Step([] { TestForVictory(); });
  }

  Mover who_;
  ErrorHandler h_;
};

void MoveApplier::Run() {
  if (who_ == Mover::Probe) {
    CastleRightStep();
    MoveStep();
    return;
  }
  // From the first change of the board until the turn has passed, the move is half made: the
  // pawn-options dialog, a message box and the sending itself let events run in between.
  HalfMadeStep halfMade;
  Start();
  CastleRightStep();
  MoveStep();
  if (who_ == Mover::Received) ReceivedPawnOption();
  else PawnOptions();
  if (who_ == Mover::Person) Send();
  TurnAdvance();
}

void MoveApplier::Start() {
  if (who_ == Mover::Person) NetMoveMsg = "GAMV}0" + FieldSep + "0" + FieldSep + "0";
  if (who_ != Mover::Received) GameSaved = false;
  RedrawBoard = true;
}

void MoveApplier::CastleRightStep() {
  bool loses = h_.Test([] {
    auto castleOrKing = [](int piece) { return piece == PieceCastlePawn || piece == PieceKing; };
    return castleOrKing(From().Piece) || castleOrKing(To().Piece);
  });
  if (loses) h_.Step([] { CastleRight(CurrentTeam) = VFalse; });
}

void MoveApplier::PlainMove() {
  h_.Step([] { To().Piece = From().Piece; });
  h_.Step([] { To().Team = From().Team; });
  h_.Step([] { From().Piece = 0; });
  h_.Step([] { From().Team = 0; });
}

void MoveApplier::History(bool captured) {
  h_.Step([&] { AddHistoricMove(MoveFromX, MoveFromY, MoveToX, MoveToY, To().Team, captured); });
}

void MoveApplier::MoveStep() {
  // A King's castle jump from its own keep apex lands on its own square: nothing is taken
  // and nothing moves.
  if (MoveFromX == MoveToX && MoveFromY == MoveToY) {
    History(false);
    Sound("sfx_click");
    return;
  }
  if (h_.Test([] { return To().Piece == PieceNone; })) {
    PlainMove();
    History(false);
    Sound("sfx_click");
  } else if (h_.Test([] {
               return From().Piece == PieceKing && To().Piece == PieceCastlePawn && From().Team == To().Team;
             })) {
    h_.Step([] { To().Piece = From().Piece; });
    h_.Step([] { To().Team = From().Team; });
    h_.Step([] { From().Piece = PieceCastlePawn; });
    History(false);
    Sound("sfx_click");
  } else if (h_.Test([] { return To().Piece == PieceKing; })) {
    h_.Step([] { AddPieceToDungeon(From().Team, To().Team, To().Piece); });
    int fallen = 0, captor = 0, captorPiece = 0;
    h_.Step([&] { fallen = To().Team; });
    h_.Step([&] { captor = From().Team; });
    h_.Step([&] { captorPiece = From().Piece; });
    KingdomRule(fallen, captor);
    // The rule can sweep the capturing Pawn out of the fallen team's moat; the piece that took
    // the King still takes its square, as it stood before the rule ran.
    h_.Step([&] { From().Piece = captorPiece; });
    h_.Step([&] { From().Team = captor; });
    PlainMove();
    History(true);
    Sound("sfx_captureking");
    Victory();
  } else if (h_.Test([] { return To().Piece == PiecePawn || To().Piece == PieceCastlePawn; })) {
    int victim = 0;
    h_.Step([&] { victim = To().Team; });
    PlainMove();
    History(true);
    Sound("sfx_capture");
    LackOfMaterial(victim);
  } else {
    int victim = 0;
    h_.Step([&] { victim = To().Team; });
    h_.Step([] { AddPieceToDungeon(From().Team, To().Team, To().Piece); });
    PlainMove();
    History(true);
    Sound("sfx_capturequeen");
    LackOfMaterial(victim);
  }
}

void MoveApplier::KingdomRule(int fallen, int captor) {
  int rule = KingCaptureRule;
  if (rule < 1 || rule > 3) return;
  // Only a real team falls: the rules' board passes would otherwise rewrite empty squares.
  if (!h_.Step([&] { if (fallen < TeamWhite || fallen > TeamRed) Raise(ErrSubscript); })) return;
  h_.Step([&] { TeamOut(fallen) = VTrue; });
  switch (rule) {
    case 1:
      // A kingdom is never handed to nobody (a team that removed itself).
      if (captor >= TeamWhite && captor <= TeamRed) h_.Step([&] { SwapTeams(fallen, captor); });
      break;
    case 2:
      h_.Step([&] { ClearBoardOfTeam(fallen); });
      break;
    case 3:
      h_.Step([&] { FreezePieces(fallen); });
      break;
  }
}

void MoveApplier::LackOfMaterial(int victim) {
  if (!h_.Step([&] { if (victim < TeamWhite || victim > TeamRed) Raise(ErrSubscript); })) return;
  // A team already out has nothing left to remove; running its kingdom rule again would
  // undo it (a second freeze thaws the pieces).
  if (h_.Test([&] { return TeamOut(victim) != VFalse; })) return;
  if (!h_.Test([&] { return TestLackOfMaterial(victim); })) return;
  bool box = who_ != Mover::Probe && h_.Test([&] {
    if (PlayerType(victim - 1) == PlayerHuman) return true;
    return who_ != Mover::Computer && NetMode != 0;
  });
  if (box) {
    h_.Step([&] {
      MsgBox(GetTeamName(victim) + " King is removed from the game due to lack of materials.", vbOKOnly,
             "Lack of Material");
    });
  }
  int kingX = 0, kingY = 0;
  h_.Step([&] { kingX = FindKingX(victim); });
  h_.Step([&] { kingY = FindKingY(victim); });
  // (0, 0) is off the board: the team has no King standing, so none goes to a dungeon.
  if (kingX != 0 || kingY != 0) {
    h_.Step([&] { AddPieceToDungeon(To().Team, victim, PieceKing); });
    h_.Step([&] { Board(kingX, kingY).Team = 0; });
    h_.Step([&] { Board(kingX, kingY).Piece = 0; });
  }
  int captor = 0;
  h_.Step([&] { captor = To().Team; });
  KingdomRule(victim, captor);
  Sound("sfx_captureking");
  Victory();
}

void MoveApplier::PawnOptions() {
  auto choose = [this] {
    if (who_ == Mover::Person) h_.Step([] { ShowPawnOptions(); });
    else h_.Step([] { AIpawnOptions(); });
  };
  // One option per move: a Castle Pawn freed onto the square by a Pawn's option gets none.
  if (h_.Test([] { return PawnOnKeep(); })) choose();
  else if (h_.Test([] { return CastlePawnOnEnemyKeep(); })) choose();
}

void MoveApplier::ReceivedPawnOption() {
  switch (NetMoveKind) {
    case 0: {
      // The mover's dialog removed a pawn that had no option, and the message carries no kind
      // for that: find the same empty list on this identical board and do the same.
      bool due = h_.Test([] { return PawnOnKeep() || CastlePawnOnEnemyKeep(); });
      if (!due) break;
      std::vector<PawnOptionLine> lines;
      bool inKeep = false;
      h_.Step([&] { inKeep = ListPawnOptions(lines); });
      if (inKeep && lines.empty()) {
        h_.Step([] { To().Team = 0; });
        h_.Step([] { To().Piece = 0; });
      }
      break;
    }
    case 1:
      ApplyCaptureOption(h_, NetMoveArg1, NetMoveArg2);
      Sound("sfx_capturequeen");
      break;
    case 2: {
      int owner = 0;
      h_.Step([&] { owner = To().Owner; });
      ApplyFreeOption(h_, owner, NetMoveArg1);
      Sound("sfx_newgame");
      break;
    }
    default:
      break;
  }
}

void MoveApplier::Send() {
  if (NetMode == 2) h_.Step([] { Shell().SendToAll(NetMoveMsg, 0); });
  else if (NetMode == 4) h_.Step([] { Shell().SendToClient(0, NetMoveMsg); });
}

void MoveApplier::TurnAdvance() {
  if (GameState == StateVictory) {
    if (who_ != Mover::Computer) h_.Step([] { Shell().SetResignEnabled(false); });
    return;
  }
  AdvanceTurn(h_, true);
}

}  // namespace

void AcceptMove() { MoveApplier(Mover::Person, "frmMain", "AcceptMove").Run(); }
void NetAcceptMove() { MoveApplier(Mover::Received, "frmMain", "NetAcceptMove").Run(); }
void ProbeMove() { MoveApplier(Mover::Probe, "modOSV", "ProbeMove").Run(); }
void CarryOutAImove() { MoveApplier(Mover::Computer, "modOSV", "CarryOutAImove").Run(); }
