/*
 * Manages the working picture's storage: the constructor allocates the three dithering
 * accumulators zeroed, Create and Release make and free the bitmap section, and Grab fills it from
 * a source. The perceptual work arrays are made only when Work is first called. Grab stores rows
 * bottom first, matching PixelAt's addressing.
 */
#include "glint64/engine/picture_buffer.h"

#include "glint64/engine/perceptual.h"

#include <cstring>
#include <vector>

// The trailing () value-initialises each array, so dithering starts from zero error.
CPictureBuffer::CPictureBuffer()
    : m_errB(new std::int32_t[Pixels]()),
      m_errG(new std::int32_t[Pixels]()),
      m_errR(new std::int32_t[Pixels]()) {}

CPerceptualWork& CPictureBuffer::Work() {
    if (!m_work) m_work = std::make_unique<CPerceptualWork>();
    return *m_work;
}

CPictureBuffer::~CPictureBuffer() {
    delete[] m_errB;
    delete[] m_errG;
    delete[] m_errR;
    Release();
}

bool CPictureBuffer::Create(int cx, int cy) {
    Release();
    m_bmi = DibInfo{};
    DibHeader& h = m_bmi.bmiHeader;
    h.biSize = sizeof(DibHeader);
    h.biWidth = cx;
    h.biHeight = cy;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    // The product is taken in 64 bits before narrowing; 320 x 200 gives 256,000 bytes.
    h.biSizeImage = std::uint32_t(std::uint64_t(std::uint32_t(cx)) * std::uint32_t(cy) * 4);
    m_hBitmap = CreateDibSection(m_bmi, &m_pBits);
    if (!m_hBitmap) {
        m_pBits = nullptr;
        m_size = CSize{};
        return false;
    }
    m_size = CSize{cx, cy};
    return true;
}

void CPictureBuffer::Release() {
    if (m_hBitmap) DeleteDibSection(m_hBitmap);
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_size = CSize{};
}

void CPictureBuffer::Grab(const CGrabSource& source, int x, int y, int cx, int cy) {
    if (cx != m_size.cx || cy != m_size.cy) Create(cx, cy);
    if (!m_pBits) return;
    // The source draws into a temporary top-down picture filled with black,
    // which is then stored bottom row first into the section.
    const int stride = cx * 4;
    std::vector<std::uint8_t> temp(std::size_t(stride) * cy, 0);
    source.CopyRect(x, y, cx, cy, temp.data(), stride);
    // Source row 0 (the top) goes to section row cy - 1; with cy = 200 that is row 199.
    for (int row = 0; row < cy; ++row)
        std::memcpy(m_pBits + std::size_t(cy - 1 - row) * stride,
                    temp.data() + std::size_t(row) * stride, std::size_t(stride));
}
