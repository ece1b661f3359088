// SPDX-License-Identifier: MIT
#pragma once
// Where the bytes of a text are read from by position, and a window onto its characters that
// holds a block of them.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dateien.h"
#include "platform/fehler.h"
#include "text/puffer.h"

namespace texte {

/// Bytes read by position.
class TQuelle {
 public:
  virtual ~TQuelle() = default;
  /// Reads up to Anzahl bytes from Position on: the number read, 0 at the end. Raises
  /// EInOutError, with the system's error code, when they cannot be read.
  virtual std::int64_t LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) = 0;
  /// The file the bytes come from, for the context of an error; empty for memory.
  virtual std::u16string Name() const { return {}; }
};

/// Reads the Anzahl bytes from Position on, which the source held when it was measured.
/// Raises what the source raises when a read fails, and EInOutError::Veraendert, with no
/// error code, when the source ends before them: then it has changed since.
inline void LiesGanz(TQuelle& Quelle, std::uint64_t Position, char* Ziel, std::size_t Anzahl) {
  std::size_t gelesen = 0;
  while (gelesen < Anzahl) {
    const std::int64_t n = Quelle.LiesAb(Position + gelesen, Ziel + gelesen, Anzahl - gelesen);
    if (n == 0) throw plattform::EInOutError::Veraendert(u"Lesen von", Quelle.Name());
    gelesen += static_cast<std::size_t>(n);
  }
}

/// Bytes in memory.
class TSpeicherquelle final : public TQuelle {
 public:
  explicit TSpeicherquelle(std::string_view Bytes) : bytes_(Bytes) {}
  std::int64_t LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) override {
    if (Position >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(Anzahl, bytes_.size() - Position);
    std::memcpy(Ziel, bytes_.data() + Position, n);
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string_view bytes_;
};

/// An open file.
class TDateiquelle final : public TQuelle {
 public:
  explicit TDateiquelle(plattform::TEingabedatei& Datei) : datei_(Datei) {}
  std::int64_t LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl) override {
    return datei_.LiesAb(Position, Ziel, Anzahl);
  }
  std::u16string Name() const override { return datei_.Name(); }

 private:
  plattform::TEingabedatei& datei_;
};

/// A window onto a text of Laenge characters that starts at byte Beginn of a source: bytes for
/// a text in bytes, 16-bit units (little- or big-endian in the source) for UTF-16. Positions
/// count characters from the start of the text. A view it gives stays valid until the window
/// loads again; VorDemLaden runs just before, so that what refers to the old view can finish.
template <class Ch>
class TFenster {
 public:
  TFenster(TQuelle& Quelle, std::uint64_t Beginn, std::uint64_t Laenge, bool BigEndian,
           std::size_t Block, std::function<void()> VorDemLaden = {})
      : quelle_(Quelle), beginn_(Beginn), laenge_(Laenge), bigEndian_(BigEndian),
        block_(std::max<std::size_t>(Block, 4)), vorDemLaden_(std::move(VorDemLaden)) {}

  std::uint64_t Laenge() const { return laenge_; }
  /// True when the loaded characters reach the end of the text.
  bool BisZumEnde() const { return anfang_ + geladen_ == laenge_; }

  /// The loaded characters from Position on, loading a block there when Position is not
  /// loaded; empty only at the end of the text.
  std::basic_string_view<Ch> GeladenAb(std::uint64_t Position) {
    if (Position < anfang_ || Position >= anfang_ + geladen_) Lade(Position);
    return Sicht(Position);
  }
  /// The loaded characters from Position on, at least a block of them where the text has
  /// that many: loads a block there when fewer are loaded.
  std::basic_string_view<Ch> BlockAb(std::uint64_t Position) {
    const std::uint64_t noetig = std::min<std::uint64_t>(block_, laenge_ - std::min(Position, laenge_));
    if (Position < anfang_ || Position + noetig > anfang_ + geladen_) Lade(Position);
    return Sicht(Position);
  }

 private:
  std::basic_string_view<Ch> Sicht(std::uint64_t position) const {
    return {zeichen() + (position - anfang_), static_cast<std::size_t>(anfang_ + geladen_ - position)};
  }
  const Ch* zeichen() const {
    if constexpr (sizeof(Ch) == 1) return bytes_.data() + vorn_;
    else return breit_.data() + vorn_;
  }

  void Lade(std::uint64_t position) {
    if (vorDemLaden_) vorDemLaden_();
    const std::uint64_t anzahl = std::min<std::uint64_t>(block_, laenge_ - position);
    const std::size_t bytes = static_cast<std::size_t>(anzahl) * sizeof(Ch);
    const std::uint64_t stelle = beginn_ + position * sizeof(Ch);
    // The characters go into the buffer at the place within a page of memory that they have
    // within a page of the file, so that the system copies them page to page. Where the buffer
    // lies a few bytes beyond the file's place, each load of that copy waits on the store
    // just before it, whose address agrees with it in the low bits: such a read took three
    // times as long, and a stretch that ends before a CR LF makes every later load of a pass
    // start there.
    const std::size_t vorn = static_cast<std::size_t>(stelle % kSpeicherseite) / sizeof(Ch);
    // Room for a block at any such place, taken once, so that the buffer never moves.
    const std::size_t hoechstens =
        static_cast<std::size_t>(std::min<std::uint64_t>(block_, laenge_)) + kSpeicherseite / sizeof(Ch);
    // Units in this machine's own order are read straight into place; only the other order
    // is put together unit by unit from the bytes.
    const bool eigeneOrdnung = sizeof(Ch) == 1 || bigEndian_ == (std::endian::native == std::endian::big);
    char* ziel = nullptr;
    if constexpr (sizeof(Ch) == 2) {
      breit_.reserve(hoechstens);
      breit_.resize(vorn + static_cast<std::size_t>(anzahl));
      ziel = reinterpret_cast<char*>(breit_.data() + vorn);
    }
    if (sizeof(Ch) == 1 || !eigeneOrdnung) {
      bytes_.Reserviere(hoechstens * sizeof(Ch));
      bytes_.Groesse((vorn + static_cast<std::size_t>(anzahl)) * sizeof(Ch));
      ziel = bytes_.data() + vorn * sizeof(Ch);
    }
    LiesGanz(quelle_, stelle, ziel, bytes);
    if constexpr (sizeof(Ch) == 2) {
      if (!eigeneOrdnung) {
        for (std::size_t k = vorn; k < breit_.size(); ++k) {
          const auto a = static_cast<unsigned char>(bytes_.data()[2 * k]);
          const auto b = static_cast<unsigned char>(bytes_.data()[2 * k + 1]);
          breit_[k] = static_cast<char16_t>(bigEndian_ ? (a << 8) | b : (b << 8) | a);
        }
      }
    }
    anfang_ = position;
    geladen_ = anzahl;
    vorn_ = vorn;
  }

  static constexpr std::size_t kSpeicherseite = 4096;

  TQuelle& quelle_;
  std::uint64_t beginn_;
  std::uint64_t laenge_;
  bool bigEndian_;
  std::size_t block_;
  std::function<void()> vorDemLaden_;
  std::uint64_t anfang_ = 0;
  std::uint64_t geladen_ = 0;
  std::size_t vorn_ = 0;  // where the loaded characters start in the buffer
  TBytepuffer bytes_;
  TGrossUtf16 breit_;
};

}  // namespace texte
