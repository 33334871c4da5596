// A plain frameless window showing a picture 1:1, to put a known picture at a
// known place of a real desktop.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(const QImage& image) : m_image(image) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setFixedSize(image.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};
