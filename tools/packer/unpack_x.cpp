/*
 * Decodes the bit format behind its magic byte. Reader hands out bits most significant first,
 * whole bytes from the same position, and gamma numbers. One flag bit per item chooses between a
 * reference with a new offset, a literal run, and a reference reusing the last offset. A
 * new-offset high part equal to kXEndMarker ends the stream, and the bytes used must then equal n.
 */
#include "tools/packer/unpack_x.h"

#include "tools/packer/x_format.h"

namespace packer {

namespace {

class Reader {
public:
    Reader(const std::uint8_t* in, std::size_t n) : in_(in), n_(n) {}

    // Bits come from a one-byte buffer refilled only when it is empty; byte() takes the next
    // unread stream byte, so literals can sit between bytes of flag bits.
    bool bit(unsigned& b) {
        if (left_ == 0) {
            if (i_ >= n_) return false;
            bits_ = in_[i_++];
            left_ = 8;
        }
        b = (bits_ >> 7) & 1;
        bits_ = (bits_ << 1) & 0xff;
        --left_;
        return true;
    }

    bool byte(std::uint8_t& b) {
        if (i_ >= n_) return false;
        b = in_[i_++];
        return true;
    }

    // A gamma code; values above `limit` stop the read early (the caller
    // treats them as out of range), so a long run of 1 bits cannot grow
    // the value without bound.
    enum class Gamma { Ok, Truncated, TooLarge };
    // The bits 1 0 1 1 0 give v = 1, then 2, then 5, then stop at 5; a single 0 bit gives 1, the
    // smallest value.
    Gamma gamma(std::uint32_t& v, std::uint32_t limit) {
        v = 1;
        for (;;) {
            unsigned more = 0;
            if (!bit(more)) return Gamma::Truncated;
            if (!more) return Gamma::Ok;
            unsigned b = 0;
            if (!bit(b)) return Gamma::Truncated;
            v = 2 * v + b;
            if (v > limit) return Gamma::TooLarge;
        }
    }

    std::size_t consumed() const { return i_; }

private:
    const std::uint8_t* in_;
    std::size_t n_;
    std::size_t i_ = 0;
    unsigned bits_ = 0;
    unsigned left_ = 0;
};

}  // namespace

XUnpackResult unpack_x_stream(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                              UnpackObserver* observer, std::vector<XStep>* steps) {
    XUnpackResult result;
    std::size_t p = 0;
    auto fail = [&](XUnpackError e) {
        result.error = e;
        result.size = p;
        return result;
    };
    if (n == 0 || in[0] != kXMagic) return fail(XUnpackError::BadMagic);
    Reader r(in + 1, n - 1);
    // A reuse after the first literal run, before any new offset, copies with offset 1 and repeats
    // the previous byte.
    std::uint32_t last_offset = 1;
    // Flag 0 starts a literal run, except right after one, where it means a reference with the
    // last offset; two runs are never read back to back.
    bool after_literals = false;
    for (;;) {
        if (steps) steps->push_back({1 + r.consumed(), p});
        unsigned flag = 0;
        if (!r.bit(flag)) return fail(XUnpackError::Truncated);
        std::uint32_t length = 0;
        if (flag == 0 && !after_literals) {
            // Gamma values are at least 1, so a run holds 1 to 65,536 bytes before the room check.
            switch (r.gamma(length, std::uint32_t(kMaxUnpacked))) {
            case Reader::Gamma::Ok: break;
            case Reader::Gamma::Truncated: return fail(XUnpackError::Truncated);
            case Reader::Gamma::TooLarge: return fail(XUnpackError::OutputTooLong);
            }
            if (length > kMaxUnpacked - p) return fail(XUnpackError::OutputTooLong);
            for (std::uint32_t k = 0; k < length; ++k) {
                std::uint8_t b = 0;
                if (!r.byte(b)) return fail(XUnpackError::Truncated);
                if (observer) observer->literal();
                out[p++] = b;
            }
            after_literals = true;
            continue;
        }
        if (flag == 1) {
            std::uint32_t high = 0;
            // Exactly kXEndMarker ends the stream; anything larger is reported as a reference
            // before the start.
            switch (r.gamma(high, kXEndMarker)) {
            case Reader::Gamma::Ok: break;
            case Reader::Gamma::Truncated: return fail(XUnpackError::Truncated);
            case Reader::Gamma::TooLarge: return fail(XUnpackError::ReferenceBeforeStart);
            }
            if (high == kXEndMarker) break;
            std::uint8_t low = 0;
            if (!r.byte(low)) return fail(XUnpackError::Truncated);
            // High 1 with low 0 gives offset 1; high 2 with low 255 gives 512.
            last_offset = (high - 1) * 256 + low + 1;
            // The length is read one lower and incremented, so a new-offset copy is at least 2
            // bytes, and the lower limit keeps it at most 65,536.
            switch (r.gamma(length, std::uint32_t(kMaxUnpacked - 1))) {
            case Reader::Gamma::Ok: break;
            case Reader::Gamma::Truncated: return fail(XUnpackError::Truncated);
            case Reader::Gamma::TooLarge: return fail(XUnpackError::OutputTooLong);
            }
            ++length;
        } else {
            switch (r.gamma(length, std::uint32_t(kMaxUnpacked))) {
            case Reader::Gamma::Ok: break;
            case Reader::Gamma::Truncated: return fail(XUnpackError::Truncated);
            case Reader::Gamma::TooLarge: return fail(XUnpackError::OutputTooLong);
            }
        }
        // An offset equal to p starts the copy at output byte 0; one larger would reach before it.
        if (last_offset > p) return fail(XUnpackError::ReferenceBeforeStart);
        if (length > kMaxUnpacked - p) return fail(XUnpackError::OutputTooLong);
        const std::size_t source = p - last_offset;
        if (observer) observer->reference(source, length);
        // One byte at a time: an overlapping copy repeats the last bytes.
        for (std::uint32_t k = 0; k < length; ++k, ++p) out[p] = out[p - last_offset];
        after_literals = false;
    }
    if (steps) steps->push_back({1 + r.consumed(), p});
    // The 1 counts the magic byte. Unused bits of the last flag byte are ignored, but any whole
    // byte after the end marker is TrailingData.
    if (1 + r.consumed() != n) return fail(XUnpackError::TrailingData);
    result.size = p;
    return result;
}

XUnpackError unpack_x_stream(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    // As in the byte format: the decoder needs the full 64 KB, and `out` keeps only what was
    // written.
    out.assign(kMaxUnpacked, 0);
    const XUnpackResult r = unpack_x_stream(in.data(), in.size(), out.data());
    out.resize(r.size);
    return r.error;
}

const char* x_unpack_error_text(XUnpackError error) {
    switch (error) {
    case XUnpackError::None: return "";
    case XUnpackError::BadMagic: return "Bad packed data: unknown format!";
    case XUnpackError::ReferenceBeforeStart: return "Bad packed data: reference before start!";
    case XUnpackError::OutputTooLong: return "Bad packed data: unpacks to more than 65536 bytes!";
    case XUnpackError::Truncated: return "Bad packed data: ends inside a code!";
    case XUnpackError::TrailingData: return "Bad packed data: bytes after the end marker!";
    }
    return "Bad packed data!";
}

}  // namespace packer
