// Weights of the error diffusion shared by every dithered conversion: of a
// unit's error, 69/163 goes to the next unit to the right and, in the row
// above, 31/163 up-left, 49/163 straight up and 13/163 up-right. Each share
// is error * weight / 163, truncated toward zero.
#pragma once

#include <cstdint>

constexpr int kShareRight = 69;
constexpr int kShareUpLeft = 31;
constexpr int kShareUp = 49;
constexpr int kShareUpRight = 13;
constexpr int kShareDivisor = 163;

constexpr std::int32_t Share(std::int32_t error, int weight) {
    return error * weight / kShareDivisor;
}
