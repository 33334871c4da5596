// The 6502 clip player (player.asm) as a PRG file, and where its parameter
// block and a few labels lie.
//
// The player is assembled at build time and linked in as bytes. It loads at
// $0801 with the BASIC line "10 SYS2088"; the builder (clip_program.h)
// appends the codebook and the streams behind it and fills the parameter
// block at $0810 with their addresses, the colours and the frame period.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelp::player {

inline constexpr std::uint16_t kLoadAddress = 0x0801;
inline constexpr std::uint16_t kStartAddress = 0x0828;  // SYS 2088
// The program and its data must end below the I/O area: LOAD writes
// $D000-$DFFF into the I/O chips, not into RAM.
inline constexpr std::uint32_t kMemoryEnd = 0xD000;

// Parameter block of the player (addresses in C64 memory).
inline constexpr std::uint16_t kParamFlags = 0x0810;     // bit 0: interlaced
inline constexpr std::uint16_t kParamControl2 = 0x0811;  // $D016 value
inline constexpr std::uint16_t kParamBorder = 0x0812;
inline constexpr std::uint16_t kParamBackground0 = 0x0813;    // $D021: bit pair %00
inline constexpr std::uint16_t kParamBackground1 = 0x0814;    // $D022: bit pair %01
inline constexpr std::uint16_t kParamBackground2 = 0x0815;    // $D023: bit pair %10
inline constexpr std::uint16_t kParamCellColour = 0x0816;     // colour RAM fill
inline constexpr std::uint16_t kParamPeriod = 0x0817;         // word, PAL frames x 256
inline constexpr std::uint16_t kParamCodebook = 0x0819;       // word
inline constexpr std::uint16_t kParamCodebookPages = 0x081B;  // byte
inline constexpr std::uint16_t kParamKey = 0x081C;            // word: frame 0, all cells
inline constexpr std::uint16_t kParamFirst = 0x081E;          // word: stream after the key
inline constexpr std::uint16_t kParamLoop = 0x0820;           // word: first loop stream
inline constexpr std::uint16_t kParamEnd = 0x0822;            // word: behind the streams

inline constexpr std::uint8_t kFlagInterlace = 0x01;

// Where the player keeps its screens and character sets while playing
// (video bank 3, RAM under the KERNAL).
inline constexpr std::uint16_t kScreenA = 0xE000;
inline constexpr std::uint16_t kScreenB = 0xE400;
inline constexpr std::uint16_t kCharsetA = 0xE800;
inline constexpr std::uint16_t kCharsetB = 0xF000;

// The player PRG: load address, then the program up to its last variable.
std::span<const std::uint8_t> player_prg();

// Address of a label of the player: "start", "decode", "decode_start" (the
// call of decode for each frame), "decode_end" (just behind it), "irq",
// "leave", "player_end".
std::optional<std::uint16_t> player_label(std::string_view name);

}  // namespace kelp::player
