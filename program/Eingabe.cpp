// SPDX-License-Identifier: MIT
#include "program/Eingabe.h"

#include <bit>

namespace brldoppel {

void TEingabe::Oeffne(std::u16string_view Name) {
  datei_.Oeffne(Name);
  stand_ = datei_.Stand();
  if (TStrom::Lesbar() && datei_.Groesse() >= 0) {
    ausDatei_ = true;
    quelle_ = std::make_unique<texte::TDateiquelle>(datei_);
    strom_ = std::make_unique<TStrom>(*quelle_, static_cast<std::uint64_t>(stand_.Groesse));
    return;
  }
  auto liste = std::make_unique<texte::TStringList>();
  liste->LoadFromStream(datei_);
  Halte(std::move(liste));
}

void TEingabe::Halte(std::unique_ptr<texte::TStringList> Liste, std::size_t Block) {
  ausDatei_ = false;
  liste_ = std::move(Liste);
  const auto puffer = liste_->Puffer();
  if (puffer && puffer->breit()) {
    // The list's UTF-16, in the order of this machine, without a mark.
    const std::string_view bytes(reinterpret_cast<const char*>(puffer->utf16.data()), 2 * puffer->utf16.size());
    quelle_ = std::make_unique<texte::TSpeicherquelle>(bytes);
    const texte::TMarke kodierung{texte::TTextpuffer::TArt::Utf16, 0, std::endian::native == std::endian::big};
    strom_ = std::make_unique<TStrom>(*quelle_, bytes.size(), kodierung, Block);
    return;
  }
  // Bytes as they were read, the mark included, which names their encoding again; an empty
  // list holds none.
  const std::string_view bytes = puffer ? std::string_view(puffer->schmal) : std::string_view();
  quelle_ = std::make_unique<texte::TSpeicherquelle>(bytes);
  strom_ = std::make_unique<TStrom>(*quelle_, bytes.size(), Block);
}

void TEingabe::Halte(std::unique_ptr<texte::TQuelle> Quelle, std::uint64_t Groesse) {
  ausDatei_ = false;
  quelle_ = std::move(Quelle);
  strom_ = std::make_unique<TStrom>(*quelle_, Groesse);
}

bool TEingabe::Unveraendert() const { return !ausDatei_ || datei_.Stand() == stand_; }

}  // namespace brldoppel
