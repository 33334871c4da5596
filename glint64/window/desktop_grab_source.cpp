#include "glint64/window/desktop_grab_source.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstring>

namespace {

bool AllBlack(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x])) return false;
    }
    return true;
}

}  // namespace

CDesktopGrabSource::CDesktopGrabSource()
    : m_waylandSession(qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                       qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {}

void CDesktopGrabSource::CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest,
                                  int destStride) const {
    m_lastEmpty = false;
    const QRect wanted(x, y, cx, cy);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = wanted.intersected(geometry);
        if (part.isEmpty()) continue;
        // The grab rectangle is given relative to the screen.
        const QPixmap pixmap = screen->grabWindow(
            0, part.x() - geometry.x(), part.y() - geometry.y(), part.width(), part.height());
        if (pixmap.isNull()) {
            m_lastEmpty = true;
            continue;
        }
        QImage image = pixmap.toImage();
        // On XWayland the grab succeeds but windows of the Wayland session
        // come out black; a wholly black grab there counts as unreadable.
        if (m_waylandSession && AllBlack(image)) m_lastEmpty = true;
        if (image.size() != part.size())
            image = image.scaled(part.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        // RGB32 pixels are 0xffRRGGBB words: blue, green, red, 0xff in
        // memory order on a little-endian machine, the layout of the picture.
        const int w = std::min(image.width(), part.width());
        const int h = std::min(image.height(), part.height());
        for (int row = 0; row < h; ++row) {
            std::uint8_t* out =
                dest + std::size_t(part.y() - y + row) * destStride + std::size_t(part.x() - x) * 4;
            if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                std::memcpy(out, image.constScanLine(row), std::size_t(w) * 4);
            } else {
                const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(row));
                for (int i = 0; i < w; ++i) {
                    out[4 * i] = std::uint8_t(qBlue(in[i]));
                    out[4 * i + 1] = std::uint8_t(qGreen(in[i]));
                    out[4 * i + 2] = std::uint8_t(qRed(in[i]));
                }
            }
        }
    }
}
