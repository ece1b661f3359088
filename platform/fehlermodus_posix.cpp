#include "platform/fehlermodus.h"

namespace plattform {
namespace {
// POSIX has no error mode; storing it keeps the set-and-restore sequence observable.
std::uint32_t aktuellerModus = 0;
}  // namespace

std::uint32_t SetErrorMode(std::uint32_t Modus) {
  const std::uint32_t alt = aktuellerModus;
  aktuellerModus = Modus;
  return alt;
}

}  // namespace plattform
