// SPDX-License-Identifier: MIT
#include "platform/speicher.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/merkmale_posix.h"

namespace plattform {
namespace {

// Maps large buffers as anonymous pages, which the kernel zero-fills, aligned to 2 MiB. Both
// functions round the size through Aufgerundet, so freeing must be given the requested size again.
constexpr std::size_t kSeite = std::size_t{1} << 21;

// The mask works because kSeite is a power of two: 1 becomes 2097152, and 2097152 stays.
std::size_t Aufgerundet(std::size_t bytes) { return (bytes + kSeite - 1) & ~(kSeite - 1); }

}  // namespace

void* GrossAnfordern(std::size_t Bytes) {
  const std::size_t groesse = Aufgerundet(Bytes);
  // One large page more than needed, so that the block can start on a large-page boundary.
  void* roh = ::mmap(nullptr, groesse + kSeite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (roh == MAP_FAILED) throw std::bad_alloc();
  const auto anfang = reinterpret_cast<std::uintptr_t>(roh);
  const std::uintptr_t ausgerichtet = (anfang + kSeite - 1) & ~(std::uintptr_t{kSeite} - 1);
  if (ausgerichtet > anfang) ::munmap(roh, ausgerichtet - anfang);
  // If the mapping starts 0x1000 past a boundary, 0x1FF000 bytes go in front and 0x1000 behind.
  const std::size_t rest = kSeite - (ausgerichtet - anfang);
  if (rest > 0) ::munmap(reinterpret_cast<void*>(ausgerichtet + groesse), rest);
#if BRLDOPPEL_HAT_MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(ausgerichtet), groesse, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(ausgerichtet);
}

void GrossFreigeben(void* Zeiger, std::size_t Bytes) { ::munmap(Zeiger, Aufgerundet(Bytes)); }

}  // namespace plattform
