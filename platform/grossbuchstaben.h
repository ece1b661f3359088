#pragma once
// Upper-casing of single 16-bit characters, as the system does it.

#include <string>
#include <string_view>

namespace plattform {

/// The capital of c; c itself when its capital is not one 16-bit character.
char16_t GrossBuchstabe(char16_t c);
/// Every character of the text upper-cased on its own.
std::u16string GrossSchreibung(std::u16string_view Text);

}  // namespace plattform
