#include "program/Doppelseiten.h"

#include <algorithm>
#include <string_view>

#include "platform/ansi.h"
#include "text/unicode.h"

namespace brldoppel {
namespace {

// How the last line of a copy ends: the first copy like any line, the second with a form feed.
enum class Ende { Zeile, Seite };

template <class Ch>
std::uint64_t ZaehleZeilen(std::basic_string_view<Ch> seite, bool nurCrLf) {
  if (seite.empty()) return 0;
  if (nurCrLf) {
    return texte::ZaehleZeichen(seite, Ch('\n')) +
           (seite.back() != Ch('\n') ? 1 : 0);
  }
  std::uint64_t zeilen = 0;
  texte::FuerJedeZeile(seite, [&zeilen](auto) { ++zeilen; });
  return zeilen;
}

// Writes one copy of a page of `zeilen` lines, then empty lines up to maxZeilen.
template <class Ch, class Senke>
void SchreibeKopie(std::basic_string_view<Ch> seite, std::uint64_t zeilen, bool nurCrLf,
                   std::uint64_t maxZeilen, Ende letztes, Senke& senke) {
  const std::uint64_t auffuellen = maxZeilen > zeilen ? maxZeilen - zeilen : 0;
  const auto zeilenende = [&](bool letzte) {
    if (letzte && letztes == Ende::Seite) {
      senke.Seitenende();
    } else {
      senke.Zeilenenden(1);
    }
  };
  if (zeilen > 0) {
    if (nurCrLf) {
      // The page's own CR LF already separate its lines: it is copied as one block.
      const bool endetMitZeilenende = seite.back() == Ch('\n');
      const bool letztesIstFormularvorschub = auffuellen == 0 && letztes == Ende::Seite;
      if (endetMitZeilenende && !letztesIstFormularvorschub) {
        senke.Text(seite);
      } else {
        senke.Text(seite.substr(0, seite.size() - (endetMitZeilenende ? 2 : 0)));
        zeilenende(auffuellen == 0);
      }
    } else {
      std::uint64_t k = 0;
      texte::FuerJedeZeile(seite, [&](std::basic_string_view<Ch> zeile) {
        senke.Text(zeile);
        zeilenende(++k == zeilen && auffuellen == 0);
      });
    }
  }
  if (auffuellen > 0) {
    senke.Zeilenenden(auffuellen - 1);
    zeilenende(true);
  }
}

class TTextSenke {
 public:
  TTextSenke(std::u16string& ziel, const texte::TTextpuffer& puffer) : ziel_(ziel), puffer_(puffer) {}
  void Text(std::string_view bytes) { ziel_ += puffer_.Dekodiere(bytes); }
  void Text(std::u16string_view text) { ziel_ += text; }
  void Zeilenenden(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) ziel_ += u"\r\n";
  }
  void Seitenende() { ziel_ += u'\f'; }

 private:
  std::u16string& ziel_;
  const texte::TTextpuffer& puffer_;
};

// Hands the output to the file as pieces: stretches of the loaded text itself where its bytes
// are written unchanged, encoded text from a buffer of its own, and line ends from a constant.
class TDateiSenke {
 public:
  // Roh: the loaded bytes as they are. Ansi, Utf8: UTF-16 text encoded so. Utf8NachAnsi: UTF-8
  // bytes written in the ANSI code page.
  enum class Kodierung { Roh, Ansi, Utf8, Utf8NachAnsi };

  TDateiSenke(plattform::TAusgabedatei& datei, Kodierung kodierung)
      : datei_(datei), kodierung_(kodierung) {
    kodiert_.reserve(kKodiert);
    stuecke_.reserve(kStuecke);
  }
  void Text(std::string_view bytes) {
    if (kodierung_ == Kodierung::Utf8NachAnsi) {
      Text(texte::VonUtf8Geprueft(bytes));
    } else if (!bytes.empty()) {
      Stueck(bytes);
    }
  }
  void Text(std::u16string_view text) {
    if (text.empty()) return;
    const std::size_t hoechstens = 3 * text.size();
    if (hoechstens > kKodiert) {
      Leere();
      std::string einzeln;
      Kodiere(text, einzeln);
      datei_.Schreibe(einzeln);
      return;
    }
    if (kodiert_.size() + hoechstens > kKodiert) Leere();
    const std::size_t anfang = kodiert_.size();
    Kodiere(text, kodiert_);
    Stueck(std::string_view(kodiert_).substr(anfang));
  }
  void Zeilenenden(std::uint64_t n) {
    while (n > 0) {
      const std::uint64_t jetzt = std::min<std::uint64_t>(n, kZeilenenden.size() / 2);
      Stueck(kZeilenenden.substr(0, 2 * jetzt));
      n -= jetzt;
    }
  }
  void Seitenende() { Stueck("\f"); }
  void Leere() {
    datei_.SchreibeStuecke(stuecke_.data(), stuecke_.size());
    stuecke_.clear();
    kodiert_.clear();
  }

 private:
  static constexpr std::size_t kKodiert = std::size_t{1} << 20;
  static constexpr std::size_t kStuecke = 1024;
  static constexpr std::string_view kZeilenenden =
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";

  void Stueck(std::string_view stueck) {
    stuecke_.push_back(stueck);
    if (stuecke_.size() == kStuecke) Leere();
  }
  void Kodiere(std::u16string_view text, std::string& ziel) const {
    if (kodierung_ == Kodierung::Utf8) {
      texte::HaengeUtf8An(text, ziel);
    } else {
      plattform::AnsiKodiere(text, ziel);
    }
  }

  plattform::TAusgabedatei& datei_;
  Kodierung kodierung_;
  std::string kodiert_;
  std::vector<std::string_view> stuecke_;
};

}  // namespace

void TDoppelseitenListe::Beginne(std::shared_ptr<const texte::TTextpuffer> Puffer,
                                 bool NurCrLf, std::int32_t MaxZeilen, std::int32_t Leerzeilen) {
  Clear();
  puffer_ = std::move(Puffer);
  nurCrLf_ = NurCrLf;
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
  return k == 0 ? 0 : k * (2 * maxZeilen_ + leerzeilen_) - (k - 1);
}

template <class Senke>
void TDoppelseitenListe::Erzeuge(Senke& senke, bool mitLetztemZeilenende) const {
  if (seiten_.empty()) return;
  const auto erzeuge = [&](auto text) {
    for (const TSeite& s : seiten_) {
      const auto seite = text.substr(s.Anfang, s.Ende - s.Anfang);
      const std::uint64_t zeilen = ZaehleZeilen(seite, nurCrLf_);
      SchreibeKopie(seite, zeilen, nurCrLf_, maxZeilen_, Ende::Zeile, senke);
      senke.Zeilenenden(leerzeilen_);
      SchreibeKopie(seite, zeilen, nurCrLf_, maxZeilen_, Ende::Seite, senke);
    }
  };
  puffer_->Mit(erzeuge);
  if (mitLetztemZeilenende) senke.Zeilenenden(1);
}

std::u16string TDoppelseitenListe::Text() const {
  std::u16string text;
  if (!puffer_) return text;
  TTextSenke senke(text, *puffer_);
  Erzeuge(senke, true);
  return text;
}

void TDoppelseitenListe::SaveToFile(plattform::TAusgabedatei& Datei,
                                    bool MitLetztemZeilenende) const {
  using Kodierung = TDateiSenke::Kodierung;
  using TArt = texte::TTextpuffer::TArt;
  // Where the text goes out in the ANSI code page, it is written as it was read where that
  // gives the same bytes.
  const bool alsAnsi = texte::InAnsiCodepage(puffer_.get());
  Kodierung kodierung = Kodierung::Utf8;
  if (alsAnsi && puffer_ && puffer_->art == TArt::Utf16) {
    kodierung = Kodierung::Ansi;
  } else if (alsAnsi && puffer_ && puffer_->art == TArt::Utf8 && !puffer_->nurAscii) {
    kodierung = Kodierung::Utf8NachAnsi;
  } else if (alsAnsi) {
    kodierung = Kodierung::Roh;
  }
  TDateiSenke senke(Datei, kodierung);
  if (kodierung == Kodierung::Utf8) senke.Text(std::string_view("\xEF\xBB\xBF"));
  Erzeuge(senke, MitLetztemZeilenende);
  senke.Leere();
}

}  // namespace brldoppel
