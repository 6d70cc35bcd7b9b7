// The title screen: shown at start and from Help > About until a click gives way to the
// state stored in ReturnState.
#include "app/appstate.h"
#include "app/states.h"
#include "engine/games/games.h"
#include "engine/gdi/gdi.h"
#include "platform/archive.h"
#include "platform/errorlog.h"
#include "rules/shared.h"

namespace {
void DrawTitle(ErrorHandler& h) {
  h.Step([] {
    BlitPic(PicTitleScreen, 0, 0, GetPicWidth(PicTitleScreen), GetPicHeight(PicTitleScreen),
            ViewportPic(MainViewport), 0, 0, SRCCOPY);
  });
  h.Step([] { FlipViewport(MainViewport); });
}
}  // namespace

void StepTitle() {
  ErrorHandler h("modOSV", "Main");
  if (TitleLoaded) {
    DrawTitle(h);
    if (MouseClicked) {
      MouseClicked = false;
      h.Step([] { ClearPic(PicTitleScreen); });
      GameState = ReturnState;
      ViewportChanged = true;
      RedrawBoard = true;
      TitleLoaded = false;
    }
    return;
  }
  // The pass that loads the title looks at no click.
  h.Step([] { PicTitleScreen = NewPicNum(); });
  h.Step([] {
    if (LogLevel > 0) WriteLog(EngineLog, "+ Picture to Load: titlescreen", true);
  });
  h.Step([] {
    if (!DataArchive) Raise(91, "Object variable or With block variable not set");
    LoadPic(PicTitleScreen, DataArchive->ExtractEntry(ArchiveHandle, "titlescreen"));
  });
  DrawTitle(h);
  TitleLoaded = true;
}
