// A picture gadget: shows a picture 1:1 at its top-left corner, unscaled and
// clipped to the gadget, over a black background.
#pragma once

#include <QImage>
#include <QWidget>

namespace kelp {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace kelp
