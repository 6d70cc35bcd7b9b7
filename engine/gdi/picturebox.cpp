#include "engine/gdi/picturebox.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cstring>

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

void PictureBox::Show(const QRegion& region) {
  // The changed parts go straight into the window's backing store and out to the window
  // system: the squares strobe 20 times a second, and a trip through the widget repaint queue
  // (an event, a painter on the widget, the repaint manager's own bookkeeping) costs more than
  // the pixels. Anything out of the ordinary takes that trip instead.
  QWidget* top = window();
  QBackingStore* store = top->backingStore();
  QWindow* handle = top->windowHandle();
  if (!store || !handle || !handle->isExposed() || !isVisible() || store->size() != top->size() ||
      handle->devicePixelRatio() != 1.0) {
    update(region);
    return;
  }
  // What other widgets cover stays theirs; the surface keeps it for when it is uncovered.
  const QRegion shown = region & visibleRegion();
  if (shown.isEmpty()) return;
  const QPoint offset = mapTo(top, QPoint(0, 0));
  const QRegion at = shown.translated(offset);
  const QImage& surface = Surface();
  store->beginPaint(at);
  QPaintDevice* device = store->paintDevice();
  QImage* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  if (image && image->format() == surface.format() && image->devicePixelRatio() == 1.0) {
    for (const QRect& r : shown) {
      const QRect d = r.translated(offset) & image->rect();
      for (int y = d.top(); y <= d.bottom(); ++y)
        std::memcpy(image->scanLine(y) + 4LL * d.left(),
                    surface.constScanLine(y - offset.y()) + 4LL * (d.left() - offset.x()),
                    4 * static_cast<std::size_t>(d.width()));
    }
  } else if (device) {
    QPainter p(device);
    for (const QRect& r : shown) p.drawImage(r.topLeft() + offset, surface, r);
  }
  store->endPaint();
  store->flush(at);
}
