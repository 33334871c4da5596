// Fuzzes the decoder of the second packed format with arbitrary bytes (the
// magic byte is put in front when missing, so the input reaches the codes):
// it must stay inside its buffers and stop cleanly. Streams that decode are
// packed again and must come back unchanged; the depacker's memory check
// must cope with any stream as well.
#include "tools/packer/depack_fit.h"
#include "tools/packer/pack_x.h"
#include "tools/packer/unpack_x.h"
#include "tools/packer/x_format.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> stream(data, data + size);
    if (stream.empty() || stream[0] != packer::kXMagic)
        stream.insert(stream.begin(), packer::kXMagic);
    static std::vector<std::uint8_t> out(packer::kMaxUnpacked);
    const packer::XUnpackResult r =
        packer::unpack_x_stream(stream.data(), stream.size(), out.data());
    if (r.size > packer::kMaxUnpacked) std::abort();
    (void)packer::check_depack_x_fit(0x0801, r.size, stream.data(), stream.size());
    if (r.error != packer::XUnpackError::None || r.size > 1024) return 0;

    const std::vector<std::uint8_t> original(out.begin(), out.begin() + std::ptrdiff_t(r.size));
    const std::vector<std::uint8_t> packed = packer::pack_x_stream(original);
    std::vector<std::uint8_t> back;
    if (packer::unpack_x_stream(packed, back) != packer::XUnpackError::None || back != original)
        std::abort();
    return 0;
}
