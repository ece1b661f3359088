// SPDX-License-Identifier: MIT
#include "platform/speicher.h"

#include <windows.h>

#include <new>

namespace plattform {

void* GrossAnfordern(std::size_t Bytes) {
  void* block = ::VirtualAlloc(nullptr, Bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// MEM_RELEASE demands size 0 and the address VirtualAlloc returned; it frees the whole
// reservation, so the byte count goes unused.
void GrossFreigeben(void* Zeiger, std::size_t) { ::VirtualFree(Zeiger, 0, MEM_RELEASE); }

}  // namespace plattform
