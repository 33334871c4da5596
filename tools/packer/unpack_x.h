// The decoder of the second packed format (see x_format.h).
//
// It never reads or writes outside its buffers: a match reaching before the
// start of the output, output beyond the 64 KB of the C64 address space, a
// stream that stops inside a code or before its end marker, and bytes behind
// the end marker all stop it with an error.
#pragma once

#include "tools/packer/unpack_stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packer {

enum class XUnpackError {
    None,
    BadMagic,              // the first byte is not kXMagic
    ReferenceBeforeStart,  // a match reaches before the first output byte
    OutputTooLong,         // more than kMaxUnpacked bytes
    Truncated,             // the stream stops inside a code or before the end marker
    TrailingData,          // bytes behind the end marker
};

// Where the decoder is after each code: for the depacker's memory check.
struct XStep {
    std::size_t consumed;  // stream bytes read so far (magic byte included)
    std::size_t written;   // output bytes written so far
};

struct XUnpackResult {
    XUnpackError error = XUnpackError::None;
    std::size_t size = 0;  // bytes written to the output (up to the error)
};

// Decodes the `n` stream bytes (magic byte included) into `out`, which must
// hold kMaxUnpacked bytes. The observer hears of every literal and match as
// for the classic format; `steps`, when given, receives one entry per code.
XUnpackResult unpack_x_stream(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                              UnpackObserver* observer = nullptr,
                              std::vector<XStep>* steps = nullptr);

// Convenience form: `out` receives the bytes unpacked before any error.
XUnpackError unpack_x_stream(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out);

const char* x_unpack_error_text(XUnpackError error);

}  // namespace packer
