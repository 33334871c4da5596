/*
 * Builds two lookup tables of error shares on the first call to their Get methods. CShareTable
 * packs the four shares of each error from -32768 to 32767 into one 64-bit word, 16 bits per
 * share. CShareEntries keeps the four shares as 16-bit fields for errors -8192 to 8191.
 */
#include "glint64/engine/share_table.h"

CShareTable::CShareTable() {
    for (std::int32_t e = -32768; e < 32768; ++e) {
        auto packed = [&](int weight) {
            // Casting to int16 and then uint16 keeps only the share's 16 bits, so a negative share
            // such as -1 (0xFFFF) does not spill sign bits into the fields above it.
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

CShareEntries::CShareEntries() {
    for (std::int32_t e = -kSpan; e < kSpan; ++e)
        m_entries[e + kSpan] = {
            std::int16_t(Share(e, kShareRight)), std::int16_t(Share(e, kShareUpLeft)),
            std::int16_t(Share(e, kShareUp)), std::int16_t(Share(e, kShareUpRight))};
}

const CShareEntries& CShareEntries::Get() {
    static const CShareEntries entries;
    return entries;
}
