#pragma once
// The graphics engine: numbered picture slots (off-screen images), viewports (a picture box
// with its own back-buffer slot), copies with raster operations, fills, text, presenting the
// changed part of a back buffer, the frame-rate meter and colour strobes.
//
// Numbers: picture slots and strobes count from 0, viewports from 1; none is ever reused.
// A slot number outside the table raises run-time error 9; drawing with a slot that holds no
// picture draws nothing. Colours are 0x00BBGGRR (red in the lowest byte), as RGB() builds them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/checked.h"

class PictureBox;
class QImage;

// Raster operations of BlitPic (the classic codes; any three-operand code is accepted).
constexpr std::int32_t SRCCOPY = 0xCC0020;    // plain copy
constexpr std::int32_t SRCPAINT = 0xEE0086;   // source OR destination
constexpr std::int32_t SRCAND = 0x8800C6;     // source AND destination
constexpr std::int32_t SRCINVERT = 0x660046;  // source XOR destination

constexpr std::uint32_t RGB(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) & 0xFF) | ((static_cast<std::uint32_t>(g) & 0xFF) << 8) |
         ((static_cast<std::uint32_t>(b) & 0xFF) << 16);
}

// One picture slot. hDC / hBitmap are the engine's own handle numbers (0 = none), unique
// while the picture lives; they only identify it in the log.
struct PicSlot {
  std::int32_t hDC = 0;
  std::int32_t hBitmap = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool Loaded = false;
  bool OwnsGDI = false;
  std::int32_t Viewport = -1;  // viewport whose back buffer this is, or -1
};

// The part of a back buffer changed since it was last presented.
struct DirtyExtent {
  std::int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const DirtyExtent&) const = default;
};

// A font description, as the toolkit's standard font object holds it. Weight 0 takes
// 700 when Bold, else 400.
struct StdFont {
  std::string Name = "MS Sans Serif";
  double Size = 8.25;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  int Weight = 0;
};

// Picture table (0..PicCount-1).
extern int PicCount;
extern std::vector<PicSlot> Pics;
// Viewport tables, 1..ViewportCount (element 0 empty).
extern int ViewportCount;
extern GrowList<int> ViewportPic;             // back-buffer slot of each viewport
extern GrowList<DirtyExtent> ViewportDirty;   // its dirty extent

// Slots and viewports.
int NewViewport(PictureBox* Box, int Width, int Height);
int NewPicNum();
void ClearPic(int PicNum);
// Loads an image file (any format the toolkit reads). A missing file raises 53, an unreadable
// one 481; the slot is then empty.
void LoadPic(int PicNum, const std::string& FileName);
// A new blank (unfilled) Width x Height picture; a size that cannot be had is logged and
// leaves the slot empty.
void CreateWorkspace(int PicNum, int Width, int Height);
int GetPicWidth(int PicNum);   // -1 outside the table
int GetPicHeight(int PicNum);  // -1 outside the table
void StopGDIEngine();

// Drawing.
void BlitPic(int SrcPic, int SrcX, int SrcY, int Width, int Height, int DstPic, int DstX, int DstY,
             std::int32_t RasterOp);
void BlitMasked(int SpritePic, int SpriteX, int SpriteY, int Width, int Height, int MaskPic, int MaskX,
                int MaskY, int DstPic, int DstX, int DstY);
void FillPic(int PicNum, std::uint32_t Colour);
void DrawText(int PicNum, const StdFont& Font, std::uint32_t Colour, int X, int Y, const std::string& Text);
// The width in pixels of a text as DrawText draws it.
int DrawnTextWidth(const StdFont& Font, const std::string& Text);
// Presents the viewport's back buffer in its picture box: the changed part when the sizes
// match, the whole buffer stretched otherwise.
void FlipViewport(int ViewportNum);

// Frame-rate meter, shared by every caller of GetFPS.
struct FrameMeter {
  int Frames = 0;
  double LastTime = 0.0;
  float FPS = -1.0f;
};
extern FrameMeter FPSMeter;
float GetFPS(int IntervalMs);
void DrawFPS();
// Frame-rate overlay (off unless switched on).
extern bool ShowFPS;
extern int FPSViewport;
extern int FPSX, FPSY;
extern std::uint32_t FPSColor;

// Colour strobes.
struct Strobe {
  bool Active = false;
  std::uint8_t FromR = 0, FromG = 0, FromB = 0;
  std::uint8_t ToR = 0, ToG = 0, ToB = 0;
  std::uint8_t CurR = 0, CurG = 0, CurB = 0;
  std::int32_t Mode = 0;
  double Period = 0.0;
  double StartTime = 0.0;
  bool Phase = false;
  double Jitter = 0.0;
  std::uint8_t FlickerPct = 0;
  double Offset = 0.0;
};
extern int StrobeCount;
extern std::vector<Strobe> Strobes;
int NewStrobeNum();
// Modes: 1 fade and restart, 2 back and forth, 3 through random colours, 4 to a random colour
// and back, 5 flicker around From. A number outside the table is ignored. Period must be > 0
// for modes 1..4 (else every update raises error 11).
void SetStrobe(int StrobeNum, std::uint8_t FromR, std::uint8_t FromG, std::uint8_t FromB, std::uint8_t ToR,
               std::uint8_t ToG, std::uint8_t ToB, int Mode, double Period, double Jitter,
               std::uint8_t FlickerPct);
void UpdateStrobes();
std::uint32_t GetStrobeColor(int StrobeNum);  // 0 outside the table

// The slot's image, or null when the slot holds no picture (error 9 outside the table). For
// the few callers that need the pixels themselves (tests, screenshots).
QImage* PicImage(int PicNum);
