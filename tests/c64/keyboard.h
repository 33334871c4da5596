// keyboard: the C64 keyboard matrix as the CIA 1 ports see it.
//
// A key sits at the crossing of a column (driven low through port A, $DC00)
// and a row (read through port B, $DC01). A pressed key pulls its row bit low
// while its column is driven low. RESTORE (on NMI) and SHIFT LOCK (a second
// LEFT SHIFT) are not in the matrix and not modelled.
#pragma once

#include <array>
#include <cstdint>

namespace c64 {

struct Key {
    uint8_t column;  // port A bit 0..7
    uint8_t row;     // port B bit 0..7
    friend bool operator==(Key, Key) = default;
};

// Column 0
inline constexpr Key kKeyDelete{0, 0}, kKeyReturn{0, 1}, kKeyCursorRight{0, 2}, kKeyF7{0, 3},
    kKeyF1{0, 4}, kKeyF3{0, 5}, kKeyF5{0, 6}, kKeyCursorDown{0, 7};
// Column 1
inline constexpr Key kKey3{1, 0}, kKeyW{1, 1}, kKeyA{1, 2}, kKey4{1, 3}, kKeyZ{1, 4}, kKeyS{1, 5},
    kKeyE{1, 6}, kKeyLeftShift{1, 7};
// Column 2
inline constexpr Key kKey5{2, 0}, kKeyR{2, 1}, kKeyD{2, 2}, kKey6{2, 3}, kKeyC{2, 4}, kKeyF{2, 5},
    kKeyT{2, 6}, kKeyX{2, 7};
// Column 3
inline constexpr Key kKey7{3, 0}, kKeyY{3, 1}, kKeyG{3, 2}, kKey8{3, 3}, kKeyB{3, 4}, kKeyH{3, 5},
    kKeyU{3, 6}, kKeyV{3, 7};
// Column 4
inline constexpr Key kKey9{4, 0}, kKeyI{4, 1}, kKeyJ{4, 2}, kKey0{4, 3}, kKeyM{4, 4}, kKeyK{4, 5},
    kKeyO{4, 6}, kKeyN{4, 7};
// Column 5
inline constexpr Key kKeyPlus{5, 0}, kKeyP{5, 1}, kKeyL{5, 2}, kKeyMinus{5, 3}, kKeyPeriod{5, 4},
    kKeyColon{5, 5}, kKeyAt{5, 6}, kKeyComma{5, 7};
// Column 6
inline constexpr Key kKeyPound{6, 0}, kKeyAsterisk{6, 1}, kKeySemicolon{6, 2}, kKeyHome{6, 3},
    kKeyRightShift{6, 4}, kKeyEquals{6, 5}, kKeyUpArrow{6, 6}, kKeySlash{6, 7};
// Column 7: the line the viewers read by writing $7F to $DC00.
inline constexpr Key kKey1{7, 0}, kKeyLeftArrow{7, 1}, kKeyCtrl{7, 2}, kKey2{7, 3}, kKeySpace{7, 4},
    kKeyCommodore{7, 5}, kKeyQ{7, 6}, kKeyRunStop{7, 7};

// The eight keys of column 7, for tests that try each.
inline constexpr std::array<Key, 8> kColumn7Keys{kKey1,     kKeyLeftArrow, kKeyCtrl, kKey2,
                                                 kKeySpace, kKeyCommodore, kKeyQ,    kKeyRunStop};

class KeyboardMatrix {
public:
    void set(Key k, bool down) {
        if (down)
            rows_down_[k.column] |= static_cast<uint8_t>(1u << k.row);
        else
            rows_down_[k.column] &= static_cast<uint8_t>(~(1u << k.row));
    }
    bool is_down(Key k) const { return (rows_down_[k.column] >> k.row) & 1; }
    void release_all() { rows_down_.fill(0); }

    // Row levels on port B for the column levels on port A (0 = driven low).
    uint8_t rows_for_columns(uint8_t columns) const {
        uint8_t rows = 0xFF;
        for (int c = 0; c < 8; ++c)
            if (!((columns >> c) & 1)) rows &= static_cast<uint8_t>(~rows_down_[c]);
        return rows;
    }
    // Column levels on port A for the row levels on port B (the matrix works
    // both ways).
    uint8_t columns_for_rows(uint8_t rows) const {
        uint8_t cols = 0xFF;
        for (int c = 0; c < 8; ++c)
            if (rows_down_[c] & static_cast<uint8_t>(~rows))
                cols &= static_cast<uint8_t>(~(1u << c));
        return cols;
    }

private:
    std::array<uint8_t, 8> rows_down_{};  // per column: bit r set = key (column, r) down
};

}  // namespace c64
