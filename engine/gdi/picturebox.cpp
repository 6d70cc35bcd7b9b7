#include "engine/gdi/picturebox.h"

#include <QPaintEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& PictureBox::Surface() {
  if (surface_.size() != size()) {
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(Qt::black);
    if (!surface_.isNull()) {
      QPainter p(&grown);
      p.drawImage(0, 0, surface_);
    }
    surface_ = grown;
  }
  return surface_;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  // Only the parts asked for: a presentation repaints just what it changed.
  QPainter p(this);
  const QImage& surface = Surface();
  for (const QRect& r : event->region()) p.drawImage(r.topLeft(), surface, r);
}
