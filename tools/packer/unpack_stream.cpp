/*
 * Decodes the byte format. The bits of each control byte, lowest first, choose for up to eight
 * following items between a literal byte and a reference made of an offset byte and a length byte.
 * Every check comes before the output is written, so on an error `size` counts only the bytes
 * already produced.
 */
#include "tools/packer/unpack_stream.h"

namespace packer {

UnpackResult unpack_stream(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                           UnpackObserver* observer) {
    UnpackResult result;
    std::size_t i = 0;
    std::size_t p = 0;
    while (i < n) {
        const unsigned control = in[i++];
        for (unsigned bit = 0; bit < 8 && i < n; ++bit) {
            if (control & (1u << bit)) {
                if (n - i < 2) {
                    result.error = UnpackError::TruncatedReference;
                    result.size = p;
                    return result;
                }
                const std::size_t offset = in[i];
                const std::size_t length = in[i + 1];
                i += 2;
                // The copy starts at p + offset - 256: at p = 300 an offset of 200 starts it at
                // 244, while at p = 10 the same offset would point 46 bytes before the start.
                if (p + offset < 256) {
                    result.error = UnpackError::ReferenceBeforeStart;
                    result.size = p;
                    return result;
                }
                // The check is a subtraction so that p + length cannot overflow; p never exceeds
                // kMaxUnpacked.
                if (length > kMaxUnpacked - p) {
                    result.error = UnpackError::OutputTooLong;
                    result.size = p;
                    return result;
                }
                const std::size_t source = p + offset - 256;
                if (observer) observer->reference(source, unsigned(length));
                // Byte by byte: an overlapping copy repeats the last bytes.
                const std::uint8_t* from = out + source;
                std::uint8_t* to = out + p;
                for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
                p += length;
            } else {
                // A literal needs one free byte, and at exactly 65,536 bytes there is none.
                if (p == kMaxUnpacked) {
                    result.error = UnpackError::OutputTooLong;
                    result.size = p;
                    return result;
                }
                if (observer) observer->literal();
                out[p++] = in[i++];
            }
        }
    }
    result.size = p;
    return result;
}

UnpackError unpack_stream(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    // The buffer gets the full size the pointer form requires, then is cut back to the bytes
    // written, including partial output after an error.
    out.assign(kMaxUnpacked, 0);
    const UnpackResult r = unpack_stream(in.data(), in.size(), out.data());
    out.resize(r.size);
    return r.error;
}

const char* unpack_error_text(UnpackError error) {
    switch (error) {
    case UnpackError::None: return "";
    case UnpackError::ReferenceBeforeStart: return "Bad packed data: reference before start!";
    case UnpackError::OutputTooLong: return "Bad packed data: unpacks to more than 65536 bytes!";
    case UnpackError::TruncatedReference: return "Bad packed data: ends inside a reference!";
    }
    // Reached only for a value outside the enumeration.
    return "Bad packed data!";
}

}  // namespace packer
