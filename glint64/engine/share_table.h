// The four shares of an error (right, up-left, up, up-right; error * weight /
// 163, truncated toward zero), looked up instead of computed for errors from
// -32768 to 32767: a dithered pixel needs twelve shares, and one table read
// replaces four multiply-and-divide sequences. Errors outside the table are
// computed. The table holds exactly the values of Share().
#pragma once

#include <cstdint>

#include "glint64/engine/error_diffusion.h"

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
        return {std::int16_t(v), std::int16_t(v >> 16), std::int16_t(v >> 32),
                std::int16_t(v >> 48)};
    }

private:
    CShareTable();
    std::uint64_t m_packed[65536];
};

// The same shares as 16-bit values, the four of an error side by side, for
// loops that check once per unit that its errors lie in the window of
// InWindow() and then read each share with one load at the error itself.
// The entries cover -kSpan .. kSpan - 1, the window -8192 .. 8191.
class CShareEntries {
public:
    struct Entry {
        std::int16_t right, upLeft, up, upRight;
    };
    static constexpr std::int32_t kSpan = 8192;
    static constexpr int kWindowBits = 14;

    static const CShareEntries& Get();

    // True when every one of the errors lies in the window.
    template <typename... E>
    static bool InWindow(E... errors) {
        return ((std::uint32_t(errors + kSpan) | ...) >> kWindowBits) == 0;
    }
    // Entries indexed by the error itself (-kSpan .. kSpan - 1).
    const Entry* At() const { return m_entries + kSpan; }

private:
    CShareEntries();
    Entry m_entries[2 * kSpan];
};
