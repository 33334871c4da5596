// Two index maps from the input; every delta method must code the change in
// at most 1536 bytes and decode back to the second map exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kelp/engine/delta_coding.h"
#include "kelp/engine/stores.h"
#include "tests/kelp_engine/delta_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelp;
    if (size < 2) return 0;
    // Byte 0 picks how the rest is read: as a bitmap of changed blocks over a
    // counting map, or as two maps of tile numbers.
    test::TileMap prev{}, cur{};
    const std::uint8_t* p = data + 1;
    const std::size_t n = size - 1;
    for (int b = 0; b < 1000; ++b) prev[b] = (b * 7) % 255;
    cur = prev;
    if (data[0] & 1) {
        for (int b = 0; b < 1000 && static_cast<std::size_t>(b / 8) < n; ++b)
            if ((p[b / 8] >> (b % 8)) & 1) cur[b] = (prev[b] + 1 + data[0]) % 255;
    } else {
        for (int b = 0; b < 1000; ++b) {
            prev[b] = p[b % n] % 255;
            cur[b] = p[(b + 1000) % n] % 255;
        }
    }
    std::vector<std::int32_t> delta(1000);
    std::uint8_t tiles[1000];
    for (int b = 0; b < 1000; ++b) {
        delta[b] = prev[b] == cur[b] ? kUnchangedMarker : cur[b];
        tiles[b] = static_cast<std::uint8_t>(cur[b]);
    }
    for (int m = 0; m < 5; ++m) {
        std::vector<std::uint8_t> out(kMaxEncodedFrame);
        const int len = encode_frame(static_cast<DeltaMethod>(m), delta.data(), tiles, out.data());
        if (len < 0 || len > kMaxEncodedFrame) std::abort();
        out.resize(static_cast<std::size_t>(len));
        const test::Decoded d = test::decode(m, out, prev);
        if (!d.error.empty() || d.map != cur) std::abort();
    }
    return 0;
}
