#include "paint_files.h"

#include "c64_data.h"

namespace {

void AppendAddress(std::vector<std::uint8_t>& out, std::uint16_t address) {
    out.push_back(std::uint8_t(address & 0xff));
    out.push_back(std::uint8_t(address >> 8));
}

std::uint8_t Pair(int high, int low) { return std::uint8_t((high & 15) << 4 | (low & 15)); }

}  // namespace

std::vector<std::uint8_t> BuildKoalaFile(const CPictureBuffer& picture, const ExeColours& c) {
    std::vector<std::uint8_t> out;
    if (!picture.Is320x200()) return out;
    out.reserve(KoalaFileSize);
    AppendAddress(out, KoalaLoadAddress);
    WriteC64Data(picture, ModeMulticolour, out);
    out.insert(out.end(), 1000, Pair(c.multi01, c.multi10));
    out.insert(out.end(), 1000, std::uint8_t(c.multi11 & 15));
    out.push_back(std::uint8_t(c.d021 & 15));
    return out;
}

std::vector<std::uint8_t> BuildArtStudioFile(const CPictureBuffer& picture, const ExeColours& c) {
    std::vector<std::uint8_t> out;
    if (!picture.Is320x200()) return out;
    out.reserve(ArtStudioFileSize);
    AppendAddress(out, ArtStudioLoadAddress);
    WriteC64Data(picture, ModeHires, out);
    out.insert(out.end(), 1000, Pair(c.d800, c.d021));
    out.push_back(std::uint8_t(c.d020 & 15));
    out.insert(out.end(), 6, 0);
    return out;
}
