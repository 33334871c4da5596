// The decoder of the packed stream (see pack_stream.h for the format).
//
// It stops as soon as the stream's bytes are used up, so unused control bits
// of the last group are never looked at. It never reads or writes outside its
// buffers: a reference to before the start of the output, output beyond the
// 64 KB of the C64 address space or a stream that ends between the two bytes
// of a reference stops it with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packer {

// The C64 address space; no packed program unpacks to more.
inline constexpr std::size_t kMaxUnpacked = 65536;

enum class UnpackError {
    None,
    ReferenceBeforeStart,  // source position p - 256 + O below 0
    OutputTooLong,         // more than kMaxUnpacked bytes
    TruncatedReference,    // the stream ends after a reference's offset byte
};

// Told about every item as it is expanded, for tracing and progress.
class UnpackObserver {
public:
    virtual ~UnpackObserver() = default;
    virtual void literal() = 0;
    // `source` is the position in the output the copy starts from.
    virtual void reference(std::size_t source, unsigned length) = 0;
};

struct UnpackResult {
    UnpackError error = UnpackError::None;
    std::size_t size = 0;  // bytes written to the output (up to the error)
};

// Decodes `n` stream bytes into `out`, which must hold kMaxUnpacked bytes.
UnpackResult unpack_stream(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                           UnpackObserver* observer = nullptr);

// Convenience form: `out` receives the unpacked bytes (those before the
// error, if there is one).
UnpackError unpack_stream(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out);

// One line describing an error, for the tools.
const char* unpack_error_text(UnpackError error);

}  // namespace packer
