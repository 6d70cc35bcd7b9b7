#pragma once
// The window control a viewport presents into: it keeps what was presented to it (its
// surface, the size of its inner area) and paints that. The shell places it in its window
// and may subclass it for mouse handling.
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>

class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  // What the box shows; always the widget's size (black where nothing was presented).
  QImage& Surface();
  // The rectangle of the box's surface changed by the last presentation.
  QRect LastPresented() const { return lastPresented_; }
  void SetLastPresented(const QRect& r) { lastPresented_ = r; }
  // Puts `region` of the surface on the screen now (where it cannot, it asks for a repaint).
  void Show(const QRegion& region);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage surface_;
  QRect lastPresented_;
};
