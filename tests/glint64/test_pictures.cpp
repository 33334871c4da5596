/*
 * Builds 320 x 200 CPictureBuffer test pictures from a colour function, a single colour, a palette
 * entry or the sample photograph. It also reads pixels back as RGB or as palette numbers. The
 * buffer stores blue, green, red, so every write and read swaps the byte order. CopyState makes
 * two buffers start from equal pixels, error accumulators and colour slots. LoadDefaults fills
 * settings from an empty profile.
 */
#include "tests/glint64/test_pictures.h"

#include <cstring>
#include <stdexcept>

#include "glint64/app/picture_fit.h"

std::unique_ptr<CPictureBuffer> MakePicture(const std::function<Rgb(int x, int y)>& colour) {
    auto pb = std::make_unique<CPictureBuffer>();
    // If Create fails, the pixel bits would be null, so this throws instead of writing through
    // them.
    if (!pb->Create(320, 200)) throw std::runtime_error("no picture");
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb c = colour(x, y);
            std::uint8_t* p = pb->PixelAt(x, y);
            // Components are cut to a byte, so out-of-range values wrap: 256 becomes 0.
            p[0] = std::uint8_t(c[2]);
            p[1] = std::uint8_t(c[1]);
            p[2] = std::uint8_t(c[0]);
        }
    return pb;
}

std::unique_ptr<CPictureBuffer> UniformPicture(Rgb colour) {
    // The lambda captures colour by reference. It is only called inside MakePicture, while colour
    // still exists.
    return MakePicture([&](int, int) { return colour; });
}

std::unique_ptr<CPictureBuffer> PaletteColourPicture(int n) {
    const COLORVALUE c = C64Palette[n];
    return UniformPicture({RedOf(c), GreenOf(c), BlueOf(c)});
}

std::unique_ptr<CPictureBuffer> PhotoPicture() {
    common::RgbImage source, fitted;
    std::string error;
    // A failure to read or to fit throws with the error text the failing call left.
    if (!common::read_picture(GLINT64_TEST_PHOTO, source, &error) ||
        !FitPicture(source, FitMode::Fit, 320, 200, fitted, &error))
        throw std::runtime_error(error);
    auto pb = std::make_unique<CPictureBuffer>();
    // Grabbing exactly 320 x 200 at (0, 0) copies the fitted image whole.
    pb->Grab(CMemoryGrabSource(PixelViewOf(fitted)), 0, 0, 320, 200);
    return pb;
}

Rgb PixelRgb(const CPictureBuffer& pb, int x, int y) {
    const std::uint8_t* p = pb.PixelAt(x, y);
    return {p[2], p[1], p[0]};
}

int PixelColourNumber(const CPictureBuffer& pb, int x, int y) {
    const Rgb c = PixelRgb(pb, x, y);
    // Only an exact match with a palette value counts, so a near miss gives -1.
    const COLORVALUE v = MakeColour(c[0], c[1], c[2]);
    for (int n = 0; n < 16; ++n)
        if (C64Palette[n] == v) return n;
    return -1;
}

void CopyState(const CPictureBuffer& from, CPictureBuffer& to) {
    // The target is re-created only when the sizes differ. The pixel copy then spans the source's
    // size at 4 bytes per pixel.
    if (to.m_size.cx != from.m_size.cx || to.m_size.cy != from.m_size.cy)
        to.Create(from.m_size.cx, from.m_size.cy);
    std::memcpy(to.m_pBits, from.m_pBits, std::size_t(from.m_size.cx) * from.m_size.cy * 4);
    // The three accumulators are copied at their fixed CPictureBuffer::Pixels length, whatever the
    // picture's size.
    std::memcpy(to.m_errB, from.m_errB, sizeof(std::int32_t) * CPictureBuffer::Pixels);
    std::memcpy(to.m_errG, from.m_errG, sizeof(std::int32_t) * CPictureBuffer::Pixels);
    std::memcpy(to.m_errR, from.m_errR, sizeof(std::int32_t) * CPictureBuffer::Pixels);
    to.m_clrD800 = from.m_clrD800;
    to.m_clrD020 = from.m_clrD020;
    to.m_clrD021 = from.m_clrD021;
    to.m_clrMulti01 = from.m_clrMulti01;
    to.m_clrMulti10 = from.m_clrMulti10;
    to.m_clrMulti11 = from.m_clrMulti11;
}

void LoadDefaults(CSettings& settings) {
    // No key is present in the fresh profile, so Load uses its fallback for each one.
    CMemoryProfile fresh;
    settings.Load(fresh);
}
