/*
 * Keeps lines as offset and length into one of two buffers: the shared loaded text, or a UTF-16
 * string for lines put or added later. Loading a file or setting a text fills a fresh buffer and
 * then has Zerlege build the line table, which needs that buffer in place. Readers go through
 * Zeile, which picks the buffer, and MitZeile, which picks the character type. Index 0 means the
 * entry at erste_, so dropping front lines just moves that offset.
 */
#include "platform/stringlist.h"

#include <cstring>
#include <type_traits>

#include "platform/ansi.h"
#include "platform/dateien.h"
#include "platform/fehler.h"
#include "platform/unicode.h"

namespace plattform {
namespace {

// Position of the next CR or LF at or after i, or n.
std::size_t NaechstesEnde(std::string_view t, std::size_t i) {
  const char* anfang = t.data() + i;
  const std::size_t rest = t.size() - i;
  const void* lf = std::memchr(anfang, '\n', rest);
  const std::size_t bisLf = lf ? static_cast<const char*>(lf) - anfang : rest;
  // The CR search stops at the LF found before, so a text without CR is not scanned to its end
  // again for each line.
  const void* cr = std::memchr(anfang, '\r', bisLf);
  return i + (cr ? static_cast<const char*>(cr) - anfang : bisLf);
}

std::size_t NaechstesEnde(std::u16string_view t, std::size_t i) {
  while (i < t.size() && t[i] != u'\r' && t[i] != u'\n') ++i;
  return i;
}

}  // namespace

void TStringList::Zerlege() {
  zeilen_.clear();
  erste_ = 0;
  eigene_.clear();
  imPuffer_ = true;
  nurCrLf_ = true;
  auto zerlege = [this](auto text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
      const std::size_t ende = NaechstesEnde(text, i);
      // "a\r\nb\n" gives the spans {0, 1} and {3, 1}; i then equals n, so the final line end adds
      // no third line.
      zeilen_.push_back({i, ende - i, 0});
      if (ende == n) break;
      if (text[ende] == '\r' && ende + 1 < n && text[ende + 1] == '\n') {
        i = ende + 2;
      } else {
        nurCrLf_ = false;
        i = ende + 1;
      }
    }
  };
  if (puffer_->breit) {
    zerlege(std::u16string_view(puffer_->utf16));
  } else {
    zerlege(std::string_view(puffer_->schmal));
  }
}

TZeilenansicht TStringList::Zeile(std::size_t i) const {
  const TSpanne& s = zeilen_[erste_ + i];
  if (s.eigen) return {eigene_.data() + s.anfang, s.laenge, true};
  if (puffer_->breit) return {puffer_->utf16.data() + s.anfang, s.laenge, true};
  return {puffer_->schmal.data() + s.anfang, s.laenge, false};
}

std::u16string TStringList::Get(std::size_t i) const {
  return MitZeile(Zeile(i), [](auto z) {
    if constexpr (std::is_same_v<decltype(z), std::string_view>) {
      return AnsiDekodiere(z);
    } else {
      return std::u16string(z);
    }
  });
}

void TStringList::Put(std::size_t i, std::u16string_view s) {
  TSpanne& z = zeilen_[erste_ + i];
  // Offsets stay right when eigene_ grows and moves, but views that Zeile gave into it do not. The
  // replaced line's characters stay in their buffer.
  z.anfang = eigene_.size();
  z.laenge = s.size();
  z.eigen = 1;
  eigene_.append(s);
  imPuffer_ = false;
}

void TStringList::Add(std::u16string_view s) {
  zeilen_.push_back({eigene_.size(), s.size(), 1});
  eigene_.append(s);
  imPuffer_ = false;
}

void TStringList::Delete(std::size_t i) {
  if (i == 0) {
    LoescheVorn(1);
    return;
  }
  zeilen_.erase(zeilen_.begin() + static_cast<std::ptrdiff_t>(erste_ + i));
  imPuffer_ = imPuffer_ && Count() == 0;
}

void TStringList::Clear() {
  puffer_.reset();
  eigene_.clear();
  zeilen_.clear();
  erste_ = 0;
  nurCrLf_ = true;
  imPuffer_ = true;
}

void TStringList::LoescheVorn(std::size_t Anzahl) {
  // Skipped entries stay in zeilen_ until the list runs empty and Clear drops everything. Anzahl
  // must not exceed Count(), or the unsigned difference wraps.
  erste_ += Anzahl;
  if (Count() == 0) Clear();
}

void TStringList::KuerzeZeileVorn(std::size_t i, std::size_t Anzahl) {
  TSpanne& z = zeilen_[erste_ + i];
  z.anfang += Anzahl;
  z.laenge -= Anzahl;
  // Cutting the first line leaves one unbroken stretch; cutting a later one leaves a gap after its
  // predecessor.
  imPuffer_ = imPuffer_ && i == 0;
}

std::u16string TStringList::Text() const {
  std::u16string t;
  for (std::size_t i = 0; i < Count(); ++i) {
    MitZeile(Zeile(i), [&t](auto z) {
      if constexpr (std::is_same_v<decltype(z), std::string_view>) {
        t += AnsiDekodiere(z);
      } else {
        t += z;
      }
    });
    t += u"\r\n";
  }
  return t;
}

void TStringList::SetText(std::u16string_view t) {
  auto puffer = std::make_shared<TTextpuffer>();
  puffer->breit = true;
  puffer->utf16.assign(t);
  puffer_ = std::move(puffer);
  Zerlege();
}

void TStringList::LoadFromFile(std::u16string_view Name) {
  std::string bytes;
  if (!LeseDatei(Name, bytes)) throw EInOutError(u"Die Datei kann nicht gelesen werden");
  // Filled apart from puffer_, so that a decoding error leaves the list as it was.
  auto puffer = std::make_shared<TTextpuffer>();
  const std::string_view b(bytes);
  bool gueltig = true;
  if (b.starts_with("\xEF\xBB\xBF")) {
    puffer->breit = true;
    gueltig = VonUtf8(b.substr(3), puffer->utf16);
  } else if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) {
    puffer->breit = true;
    gueltig = VonUtf16(b.substr(2), b[0] == '\xFE', puffer->utf16);
  } else if (AnsiIstByteTransparent()) {
    // b views bytes and must not be read after this move.
    puffer->schmal = std::move(bytes);
  } else {
    puffer->breit = true;
    puffer->utf16 = AnsiDekodiere(b);
  }
  if (!gueltig) throw EEncodingError(u"Ungültige Zeichenfolge in der Datei");
  // Frees the raw bytes before Zerlege allocates the line table.
  bytes = std::string();
  puffer_ = std::move(puffer);
  Zerlege();
}

void TStringList::SaveToFile(std::u16string_view Name) const {
  const std::u16string text = Text();
  std::string bytes;
  if (AnsiIstUtf8() || !AnsiKodiere(text, bytes)) {
    // The assignment also discards whatever a failed AnsiKodiere left in bytes.
    bytes = "\xEF\xBB\xBF";
    HaengeUtf8An(text, bytes);
  }
  TAusgabedatei datei(Name);
  datei.Schreibe(bytes);
  datei.Uebernimm();
}

}  // namespace plattform
