// The four shares of an error (right, up-left, up, up-right; error * weight /
// 163, truncated toward zero), looked up instead of computed for errors from
// -32768 to 32767: a dithered pixel needs twelve shares, and one table read
// replaces four multiply-and-divide sequences. Errors outside the table are
// computed. The table holds exactly the values of Share().
#pragma once

#include <cstdint>

#include "error_diffusion.h"

struct Shares {
    std::int32_t right, upLeft, up, upRight;
};

class CShareTable {
public:
    static const CShareTable& Get();

    Shares Of(std::int32_t error) const {
        const std::uint32_t i = std::uint32_t(error) + 32768u;
        if (i >= 65536u)
            return {Share(error, kShareRight), Share(error, kShareUpLeft), Share(error, kShareUp),
                    Share(error, kShareUpRight)};
        const std::uint64_t v = m_packed[i];
        return {std::int16_t(v), std::int16_t(v >> 16), std::int16_t(v >> 32), std::int16_t(v >> 48)};
    }

private:
    CShareTable();
    std::uint64_t m_packed[65536];
};
