// Fuzzes the decoder of the packed stream with arbitrary bytes: it must stay
// inside its buffers and stop cleanly. Streams that decode are packed again
// with both parses and must come back unchanged.
#include "tools/packer/pack_stream.h"
#include "tools/packer/unpack_stream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> out(packer::kMaxUnpacked);
    const packer::UnpackResult r = packer::unpack_stream(data, size, out.data());
    if (r.size > packer::kMaxUnpacked) std::abort();
    if (r.error != packer::UnpackError::None || r.size > 1024) return 0;

    const std::vector<std::uint8_t> original(out.begin(), out.begin() + std::ptrdiff_t(r.size));
    for (packer::Parse parse : {packer::Parse::Default, packer::Parse::Best}) {
        // The optimal parse is slow under coverage tracing; short data is
        // enough to exercise it.
        if (parse == packer::Parse::Best && original.size() > 256) continue;
        const std::vector<std::uint8_t> packed = packer::pack_stream(original, parse);
        std::vector<std::uint8_t> back;
        if (packer::unpack_stream(packed, back) != packer::UnpackError::None || back != original)
            std::abort();
    }
    return 0;
}
