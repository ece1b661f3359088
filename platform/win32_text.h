#pragma once
// Shared by the Windows implementation files only: UTF-16 text as the system's wide strings.
// On Windows wchar_t and char16_t are both 16-bit UTF-16 code units.

#include <string>
#include <string_view>

namespace plattform::win32 {

inline std::wstring Breit(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string Utf16(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace plattform::win32
