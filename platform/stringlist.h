#pragma once
// The line list: an ordered list of lines with a text view, loaded from and saved to files.
//
// The lines are views into one buffer that holds the loaded text, so that loading, taking
// lines off the front and walking the lines cost no copies. A buffer holds the bytes of the
// ANSI code page as they were read (when that code page is byte-transparent) or UTF-16; lines
// that are put or added later live in a second, UTF-16 buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plattform {

/// The characters a loaded text is kept in: bytes of the ANSI code page, or UTF-16.
struct TTextpuffer {
  bool breit = false;
  std::string schmal;
  std::u16string utf16;
};

/// One line as stored: `laenge` characters at `daten`, bytes or UTF-16 by `breit`.
struct TZeilenansicht {
  const void* daten = nullptr;
  std::size_t laenge = 0;
  bool breit = false;
};

/// Calls f with the line as std::string_view (ANSI bytes) or std::u16string_view.
template <class F>
decltype(auto) MitZeile(const TZeilenansicht& z, F&& f) {
  if (z.breit) return f(std::u16string_view(static_cast<const char16_t*>(z.daten), z.laenge));
  return f(std::string_view(static_cast<const char*>(z.daten), z.laenge));
}

class TStringList {
 public:
  std::size_t Count() const { return zeilen_.size() - erste_; }
  /// Line i, counted from 0; i must be below Count().
  std::u16string Get(std::size_t i) const;
  void Put(std::size_t i, std::u16string_view s);
  void Add(std::u16string_view s);
  void Delete(std::size_t i);
  void Clear();

  /// Every line followed by CR LF; the empty text for an empty list.
  std::u16string Text() const;
  /// Replaces the lines by those of t, split at CR LF, a lone CR or a lone LF; a line end at
  /// the very end adds no line. Every other character, NUL and form feed included, is
  /// an ordinary character of its line.
  void SetText(std::u16string_view t);

  /// Replaces the lines by those of the file, decoded by its byte-order mark (UTF-8, UTF-16
  /// LE or BE), else in the ANSI code page. Raises EInOutError when the file cannot be read
  /// and EEncodingError when it is not valid in the encoding its mark names.
  void LoadFromFile(std::u16string_view Name);
  /// Writes Text() to the file, replacing it: in the ANSI code page when it can hold every
  /// character (with a byte-order mark when that code page is UTF-8), else as UTF-8 with
  /// its mark. Raises EInOutError on failure.
  void SaveToFile(std::u16string_view Name) const;

  // Access for linear-time page processing.

  /// Line i as stored, without a copy.
  TZeilenansicht Zeile(std::size_t i) const;
  /// Removes the first Anzahl characters of line i, without a copy.
  void KuerzeZeileVorn(std::size_t i, std::size_t Anzahl);
  /// Removes the first Anzahl lines, without moving the others.
  void LoescheVorn(std::size_t Anzahl);
  /// True when every line is a stretch of Puffer() and the lines follow each other in it,
  /// separated only by their line ends, as after loading or setting the text.
  bool ImPuffer() const { return imPuffer_; }
  /// The buffer the lines point into; shared, so that views of it may outlive the list.
  std::shared_ptr<const TTextpuffer> Puffer() const { return puffer_; }
  /// The position of line i in Puffer(); only meaningful while ImPuffer().
  std::uint64_t Anfang(std::size_t i) const { return zeilen_[erste_ + i].anfang; }
  std::uint64_t Laenge(std::size_t i) const { return zeilen_[erste_ + i].laenge; }
  /// True when every line end in the buffer is CR LF.
  bool NurCrLf() const { return nurCrLf_; }

 private:
  struct TSpanne {
    std::uint64_t anfang;
    std::uint64_t laenge : 63;
    std::uint64_t eigen : 1;  // in eigene_ instead of the buffer
  };

  void Zerlege();

  std::shared_ptr<TTextpuffer> puffer_;
  std::u16string eigene_;
  std::vector<TSpanne> zeilen_;
  std::size_t erste_ = 0;
  bool nurCrLf_ = true;
  bool imPuffer_ = true;
};

/// Calls zeile(view) for each line of a stretch of text, split as TStringList::SetText does.
/// Gives true when the stretch ends with a line end.
template <class Ch, class F>
bool FuerJedeZeile(std::basic_string_view<Ch> text, F&& zeile) {
  std::size_t anfang = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const Ch c = text[i];
    if (c == Ch('\r') || c == Ch('\n')) {
      zeile(text.substr(anfang, i - anfang));
      i += (c == Ch('\r') && i + 1 < n && text[i + 1] == Ch('\n')) ? 2 : 1;
      anfang = i;
    } else {
      ++i;
    }
  }
  if (anfang < n) zeile(text.substr(anfang));
  return n > 0 && anfang == n;
}

}  // namespace plattform
