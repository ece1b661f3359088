// SPDX-License-Identifier: MIT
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

/// A file name as the system takes it; empty, which names nothing, when the name holds U+0000:
/// the system would end the name there and reach another file.
inline std::wstring Dateiname(std::u16string_view name) {
  if (name.find(u'\0') != std::u16string_view::npos) return {};
  return Breit(name);
}

}  // namespace plattform::win32
