/*
 * Holds one image and paints it unscaled at the top-left over a black fill, scheduling a repaint
 * whenever a new image is set.
 */
#include "kelp/window/picture_view.h"

#include <QPainter>

namespace kelp {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!image_.isNull()) p.drawImage(0, 0, image_);
}

}  // namespace kelp
