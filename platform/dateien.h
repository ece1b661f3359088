#pragma once
// Files: size, cutting the end, reading a whole file, and writing a file that replaces another
// only once it is complete.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/speicher.h"

namespace plattform {

/// The size in bytes of the entry Name, links followed; -1 when it cannot be found.
std::int64_t Dateigroesse(std::u16string_view Name);

/// Opens the existing file Name for reading and writing, held exclusively where the system
/// can, and removes its last Anzahl bytes. False, with the file unchanged, when it cannot be
/// opened, is shorter than Anzahl bytes, or cannot be truncated; a failing close after the
/// truncation still counts as done.
bool KuerzeDatei(std::u16string_view Name, std::uint64_t Anzahl);

/// Reads the whole file Name, opened for reading and shared for reading only.
/// False on any failure; Inhalt is then unchanged.
bool LeseDatei(std::u16string_view Name, TBytepuffer& Inhalt);

/// The output file of a run. Its bytes go to a temporary file in the target's folder, which
/// replaces the target in one step when Uebernimm is called; until then the target keeps its
/// old content, and the temporary file is removed when the object ends unfinished or the
/// process is interrupted. Where no temporary file can be made in that folder, the target is
/// written in place. A target that is a symbolic link stays one: the file it points to is
/// replaced. Every failure raises EInOutError.
class TAusgabedatei {
 public:
  explicit TAusgabedatei(std::u16string_view Name);
  ~TAusgabedatei();
  TAusgabedatei(const TAusgabedatei&) = delete;
  TAusgabedatei& operator=(const TAusgabedatei&) = delete;

  void Schreibe(std::string_view Bytes);
  /// Writes the pieces one after the other, as one write where the system can.
  void SchreibeStuecke(const std::string_view* Stuecke, std::size_t Anzahl);
  /// Flushes the bytes to the disk and closes the file.
  void Schliesse();
  /// The name of the file being written: the temporary file, or the target itself.
  const std::u16string& Arbeitsname() const { return arbeitsname_; }
  /// Puts the closed file in the target's place.
  void Uebernimm();

 private:
  std::u16string ziel_;
  std::u16string arbeitsname_;
  std::intptr_t fd_ = -1;  // the open file: a descriptor or a handle
  bool temporaer_ = false;
  bool uebernommen_ = false;
};

}  // namespace plattform
