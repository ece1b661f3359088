// SPDX-License-Identifier: MIT
#pragma once
// Buffers of many megabytes, for a loaded text: its bytes and its UTF-16.

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "platform/speicher.h"

namespace texte {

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
    if (bytes >= kGross) return static_cast<T*>(plattform::GrossAnfordern(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kGross) {
      plattform::GrossFreigeben(p, bytes);
    } else {
      ::operator delete(p);
    }
  }
  template <class U>
  bool operator==(const TGrossAllokator<U>&) const { return true; }
};

/// Bytes in a block from TGrossAllokator whose new part is left as the system gives it, so that
/// reading a file into it writes every byte once.
class TBytepuffer {
 public:
  TBytepuffer() = default;
  ~TBytepuffer() { Freigeben(); }
  TBytepuffer(TBytepuffer&& anderer) noexcept { *this = std::move(anderer); }
  TBytepuffer& operator=(TBytepuffer&& anderer) noexcept {
    if (this != &anderer) {
      Freigeben();
      daten_ = std::exchange(anderer.daten_, nullptr);
      groesse_ = std::exchange(anderer.groesse_, 0);
      kapazitaet_ = std::exchange(anderer.kapazitaet_, 0);
    }
    return *this;
  }
  TBytepuffer(const TBytepuffer&) = delete;
  TBytepuffer& operator=(const TBytepuffer&) = delete;

  char* data() { return daten_; }
  const char* data() const { return daten_; }
  std::size_t size() const { return groesse_; }
  operator std::string_view() const { return {daten_, groesse_}; }

  /// Room for n bytes, so that sizes up to n keep the bytes where they are.
  void Reserviere(std::size_t n) {
    if (n > kapazitaet_) Wachse(n);
  }
  /// Sets the size to n, keeping the bytes that were there; bytes beyond them are undefined.
  void Groesse(std::size_t n) {
    if (n > kapazitaet_) Wachse(n);
    groesse_ = n;
  }

 private:
  void Wachse(std::size_t n) {
    char* neu = TGrossAllokator<char>().allocate(n);
    if (groesse_ > 0) std::memcpy(neu, daten_, groesse_);
    const std::size_t groesse = groesse_;
    Freigeben();
    daten_ = neu;
    groesse_ = groesse;
    kapazitaet_ = n;
  }
  void Freigeben() {
    if (daten_ != nullptr) TGrossAllokator<char>().deallocate(daten_, kapazitaet_);
    daten_ = nullptr;
    groesse_ = kapazitaet_ = 0;
  }

  char* daten_ = nullptr;
  std::size_t groesse_ = 0;
  std::size_t kapazitaet_ = 0;
};
using TGrossUtf16 = std::basic_string<char16_t, std::char_traits<char16_t>, TGrossAllokator<char16_t>>;

}  // namespace texte
