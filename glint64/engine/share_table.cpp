#include "share_table.h"

CShareTable::CShareTable() {
    for (std::int32_t e = -32768; e < 32768; ++e) {
        auto packed = [&](int weight) {
            return std::uint64_t(std::uint16_t(std::int16_t(Share(e, weight))));
        };
        m_packed[e + 32768] = packed(kShareRight) | packed(kShareUpLeft) << 16 |
                              packed(kShareUp) << 32 | packed(kShareUpRight) << 48;
    }
}

const CShareTable& CShareTable::Get() {
    static const CShareTable table;
    return table;
}
