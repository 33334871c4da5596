#include "glint64/output/paint_files.h"

#include "glint64/output/c64_data.h"

std::vector<std::uint8_t> BuildKoalaFile(const CPictureBuffer& picture, const ExeColours& c) {
    std::vector<std::uint8_t> out;
    if (!picture.Is320x200()) return out;
    out.reserve(KoalaFileSize);
    AppendLoadAddress(out, KoalaLoadAddress);
    WriteC64Data(picture, ModeMulticolour, out);
    out.insert(out.end(), 1000, ColourPair(c.multi01, c.multi10));
    out.insert(out.end(), 1000, ColourNibble(c.multi11));
    out.push_back(ColourNibble(c.d021));
    return out;
}

std::vector<std::uint8_t> BuildArtStudioFile(const CPictureBuffer& picture, const ExeColours& c) {
    std::vector<std::uint8_t> out;
    if (!picture.Is320x200()) return out;
    out.reserve(ArtStudioFileSize);
    AppendLoadAddress(out, ArtStudioLoadAddress);
    WriteC64Data(picture, ModeHires, out);
    out.insert(out.end(), 1000, ColourPair(c.d800, c.d021));
    out.push_back(ColourNibble(c.d020));
    out.insert(out.end(), 6, 0);
    return out;
}
