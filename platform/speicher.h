#pragma once
// Memory for the large buffers of a run: the loaded text and its line table.

#include <cstddef>
#include <string>
#include <vector>

namespace plattform {

/// Gives at least Bytes bytes, zero-filled, from memory the system can map in large pages;
/// raises std::bad_alloc when there is none.
void* GrossAnfordern(std::size_t Bytes);
/// Returns memory given by GrossAnfordern with the same size.
void GrossFreigeben(void* Zeiger, std::size_t Bytes);

/// Allocator for buffers of many megabytes: large blocks come from GrossAnfordern, so that
/// filling them costs few page faults; small ones from the ordinary heap.
template <class T>
struct TGrossAllokator {
  using value_type = T;
  static constexpr std::size_t kGross = std::size_t{1} << 18;

  TGrossAllokator() = default;
  template <class U>
  TGrossAllokator(const TGrossAllokator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kGross) return static_cast<T*>(GrossAnfordern(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kGross) {
      GrossFreigeben(p, bytes);
    } else {
      ::operator delete(p);
    }
  }
  template <class U>
  bool operator==(const TGrossAllokator<U>&) const { return true; }
};

using TGrossBytes = std::basic_string<char, std::char_traits<char>, TGrossAllokator<char>>;
using TGrossUtf16 = std::basic_string<char16_t, std::char_traits<char16_t>, TGrossAllokator<char16_t>>;

}  // namespace plattform
