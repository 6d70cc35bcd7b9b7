#include "engine/gdi/picturebox.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cstdint>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {
bool HoldsOpaquePixelsAsIs(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}
}  // namespace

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
  // visibleRegion() leaves out only opaque children: a button or a see-through label over
  // the picture is painted over what lies under it, so that part goes the widget way, the
  // surface first and the child on top.
  QRegion shown = region & visibleRegion();
  QRegion underChildren;
  for (QObject* o : children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && !child->isWindow() && child->isVisible()) underChildren += child->geometry();
  }
  if (!underChildren.isEmpty()) {
    const QRegion covered = shown & underChildren;
    if (!covered.isEmpty()) {
      shown -= covered;
      update(covered);
    }
  }
  if (shown.isEmpty()) return;
  const QPoint offset = mapTo(top, QPoint(0, 0));
  const QRegion at = shown.translated(offset);
  const QImage& surface = Surface();
  store->beginPaint(at);
  QPaintDevice* device = store->paintDevice();
  QImage* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  if (image && surface.format() == QImage::Format_RGB32 && HoldsOpaquePixelsAsIs(image->format()) &&
      image->devicePixelRatio() == 1.0) {
    // An opaque window's store is often kept with alpha (X11 keeps it premultiplied), and an
    // opaque pixel has the same bytes in all three formats once its alpha is full.
    const qsizetype stride = image->bytesPerLine();
    uchar* bits = image->bits();
    for (const QRect& r : shown) {
      const QRect d = r.translated(offset) & image->rect();
      for (int y = d.top(); y <= d.bottom(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(surface.constScanLine(y - offset.y())) +
                           (d.left() - offset.x());
        auto* to = reinterpret_cast<std::uint32_t*>(bits + y * stride) + d.left();
        for (int i = 0; i < d.width(); ++i) to[i] = from[i] | 0xFF000000u;
      }
    }
  } else if (device) {
    QPainter p(device);
    for (const QRect& r : shown) p.drawImage(r.topLeft() + offset, surface, r);
  }
  store->endPaint();
  store->flush(at);
}
