/*
 * Forwards to Windows; without the leading :: it would call itself.
 */
#include "platform/fehlermodus.h"

#include <windows.h>

namespace plattform {

std::uint32_t SetErrorMode(std::uint32_t Modus) { return ::SetErrorMode(Modus); }

}  // namespace plattform
