#pragma once
// The process error mode: whether the system shows its own dialog for critical device errors.

#include <cstdint>

namespace plattform {

inline constexpr std::uint32_t SEM_FAILCRITICALERRORS = 0x0001;

/// Sets the process error mode and gives the mode that was in force before.
std::uint32_t SetErrorMode(std::uint32_t Modus);

}  // namespace plattform
