// SPDX-License-Identifier: MIT
#pragma once
// Memory for the large buffers of a run, from the system directly.

#include <cstddef>

namespace plattform {

/// Gives at least Bytes bytes, zero-filled, from memory the system can map in large pages;
/// raises std::bad_alloc when there is none.
void* GrossAnfordern(std::size_t Bytes);
/// Returns memory given by GrossAnfordern with the same size.
void GrossFreigeben(void* Zeiger, std::size_t Bytes);

}  // namespace plattform
