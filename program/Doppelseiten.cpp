// SPDX-License-Identifier: MIT
#include "program/Doppelseiten.h"

#include <algorithm>
#include <string_view>

#include "program/Kopien.h"

namespace brldoppel {

void TDoppelseitenListe::Beginne(std::shared_ptr<const texte::TTextpuffer> Puffer,
                                 bool NurCrLf, std::int32_t MaxZeilen, std::int32_t Leerzeilen) {
  Clear();
  puffer_ = std::move(Puffer);
  nurCrLf_ = NurCrLf;
  // Clamped before the cast, since a negative value would turn into a huge unsigned one.
  maxZeilen_ = static_cast<std::uint64_t>(std::max<std::int32_t>(MaxZeilen, 1));
  leerzeilen_ = static_cast<std::uint64_t>(std::max<std::int32_t>(Leerzeilen, 0));
}

void TDoppelseitenListe::Clear() {
  puffer_.reset();
  seiten_.clear();
  seiten_.shrink_to_fit();
}

std::uint64_t TDoppelseitenListe::Count() const {
  const std::uint64_t k = seiten_.size();
  // Neighbouring doubled pages share one line: 3 pages with maxZeilen_ 60 and leerzeilen_ 5 give 3
  // * 125 - 2 = 373. Without the test for zero, k - 1 would wrap and an empty list would count 1.
  return k == 0 ? 0 : k * (2 * maxZeilen_ + leerzeilen_) - (k - 1);
}

std::u16string TDoppelseitenListe::Text() const {
  std::u16string text;
  if (!puffer_) return text;
  TTextSenke senke(text, *puffer_);
  puffer_->Mit([&](auto zeichen) { Erzeuge(senke, zeichen, true); });
  return text;
}

}  // namespace brldoppel
