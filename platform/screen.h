#pragma once
// What depends on the screen the program runs on: the faces its forms name, placing a dialog
// over its owner by outer frames, and the bounds of the screens a window is kept within.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace plat {
// Makes the faces the forms name resolve to metric-compatible ones where the machine lacks
// them ("Times New Roman" to Liberation Serif, "Arial" and "MS Sans Serif" to Liberation
// Sans). Idempotent; InstallToolkit calls it.
void InstallFaces();

// A font of a named face. "Italics" names no family anywhere: it resolves to the sans-serif
// family, upright unless `italic` asks otherwise.
QFont Face(const QString& family, double points, bool bold, bool italic);

// Centres a top-level widget's outer frame over an owner's outer frame (left, top, width and
// height in pixels): left = owner left + owner width div 2 - frame width div 2, top likewise.
// A window not yet shown has no frame of its own yet: it is taken to get the frame of the
// program's other windows under the same window manager.
void CentreFrameOver(QWidget& window, int left, int top, int width, int height);

// The largest outer size a top-level window is given: the span of all screens together, as
// the window system bounds a window a program sizes. A size read from the settings file can
// ask for anything, and the window's picture in memory grows with it.
QSize LargestWindowSize();

// Whether a rectangle shares a pixel with any screen: a window placed where a screen no longer
// is would open where nobody sees it.
bool OnAnyScreen(const QRect& r);

// An outer frame that lies whole on a screen: the frame moved, and where it is larger than
// the screen sized down, onto the free area of the screen it shares the most with, its size
// kept where it fits. A frame already whole on a screen, or on none, comes back as it is. A
// window half off the screen has its frame's boxes out of reach.
QRect FitOnScreen(const QRect& frame);
// The same for a top-level window's inner rectangle: its frame is the window's own once it
// has one, else taken to be that of the program's other windows.
QRect FitInnerOnScreen(const QWidget& window, const QRect& inner);
}  // namespace plat
