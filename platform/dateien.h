// SPDX-License-Identifier: MIT
#pragma once
// Files: size, cutting the end, reading, and writing a file that replaces another only once
// it is complete.

#include <cstdint>
#include <string>
#include <string_view>

namespace plattform {

// Every operation here that the system can refuse raises EInOutError::System with the
// system's error code and what it was doing on which name; what only answers a question
// (TEingabedatei::Groesse for anything but an ordinary file) says so by its result.

/// The size in bytes of the entry Name, links followed.
///
/// Where an input may be a pipe (POSIX), an entry that is neither an ordinary file, a folder
/// nor a block device is read once, in full, into an unnamed temporary file: its size is the
/// number of bytes read, and TEingabedatei::Oeffne of the same name opens that copy. A pipe
/// is never opened or read a second time; a copy that fails leaves the name unopenable, and
/// both raise its error.
std::int64_t Dateigroesse(std::u16string_view Name);

/// Opens the existing file Name for reading and writing, held exclusively where the system
/// can, and removes its last Anzahl bytes. Raises, with the file unchanged, when it cannot be
/// opened, is no ordinary file, is shorter than Anzahl bytes, or cannot be truncated; a
/// failing close after the truncation still counts as done.
void KuerzeDatei(std::u16string_view Name, std::uint64_t Anzahl);

class TAusgabedatei;
class TAusgabeart;  // one kind of file the save writes (POSIX)

/// A file opened for reading, shared for reading only.
class TEingabedatei {
 public:
  TEingabedatei() = default;
  ~TEingabedatei();
  TEingabedatei(const TEingabedatei&) = delete;
  TEingabedatei& operator=(const TEingabedatei&) = delete;

  /// Opens Name; raises when it cannot be opened or is a folder. Where Dateigroesse copies a
  /// pipe, Name is opened as that copy, an ordinary file.
  void Oeffne(std::u16string_view Name);
  /// The name it was opened with, for the context of an error.
  const std::u16string& Name() const { return name_; }
  /// The size of an ordinary file as the system reports it; -1 for anything else.
  std::int64_t Groesse() const;
  /// Reads up to Anzahl bytes into Ziel: the number read, 0 at the end.
  std::int64_t Lies(char* Ziel, std::size_t Anzahl);
  /// Reads up to Anzahl bytes from byte Position on, without moving the file position; only
  /// for an ordinary file. The number read, 0 at the end.
  std::int64_t LiesAb(std::uint64_t Position, char* Ziel, std::size_t Anzahl);
  /// The size and the time of the last change as the system reports them, so that a change
  /// of the file can be noticed; equal for an unchanged file. Where the system keeps neither
  /// (a pipe on Windows), the size is -1. Statuszeit is the time of the last change to the
  /// file or its entry that the system keeps and no user can set (POSIX: st_ctim): a writer
  /// that sets the time of the last change back cannot hide his change. 0 on Windows.
  struct TStand {
    std::int64_t Groesse = -1;
    std::int64_t Zeit = 0;
    std::int64_t Statuszeit = 0;
    bool operator==(const TStand&) const = default;
  };
  TStand Stand() const;

 private:
  friend class TAusgabedatei;  // which compares the output with the open input

  std::intptr_t fd_ = -1;  // a descriptor or a handle
  std::u16string name_;
};

/// The output file of a run. One is open at a time in the process: the clean-up on a signal
/// keeps one name.
///
/// An ordinary or missing target gets its bytes through a new file in its folder: unnamed
/// where the system can, else a hidden temporary one. Uebernimm makes that file durable, gives
/// it the target's permission bits and, where the process may, its owner, and puts it in the
/// target's place in one step; until then the target keeps its old content, and nothing is
/// left when the object ends unfinished or the process is interrupted. Where no new file can
/// be made in that folder but the target exists, the output is written complete into a
/// temporary file elsewhere, and Uebernimm copies it over the target in place, locked, with
/// its size reserved and the signals that end a run held. A target that is a symbolic link
/// stays one: the file it points to is replaced. Where folders may be shared (POSIX), a link
/// met anywhere on the target's path that stands in a sticky, world-writable folder is
/// followed only when it belongs to the process's effective user or to the folder's owner,
/// and the file is created, named and made durable relative to the one folder that was
/// reached.
///
/// An existing target that is neither an ordinary file nor a folder (a device, a pipe), and a
/// name that stands for a descriptor of the process (/dev/stdout, /dev/fd/N), are written
/// straight into: Direkt() is true, and the caller writes exactly the final bytes. Every
/// failure raises EInOutError.
///
/// Eingabe, where given, is the run's open input. A target that is that very file, as the
/// walk of its path reaches it (POSIX: the same device and inode; a missing target is none),
/// fails before anything is written, whatever names led there; so does a failure to compare.
/// On Windows the input's sharing already keeps it from being written or replaced.
class TAusgabedatei {
 public:
  explicit TAusgabedatei(std::u16string_view Name, const TEingabedatei* Eingabe = nullptr);
  ~TAusgabedatei();
  TAusgabedatei(const TAusgabedatei&) = delete;
  TAusgabedatei& operator=(const TAusgabedatei&) = delete;

  /// True when the target is written straight into and cannot be changed afterwards.
  bool Direkt() const { return art_ == TArt::Direkt; }
  void Schreibe(std::string_view Bytes);
  /// Writes the pieces one after the other, as one write where the system can.
  void SchreibeStuecke(const std::string_view* Stuecke, std::size_t Anzahl);
  /// Ends the writing; from then on the file may be measured and cut.
  void BeendeSchreiben();
  /// The size of the file written, as the system reports it; reaches that very file and no
  /// other, whatever happens to the names in its folder (POSIX: through its descriptor).
  std::int64_t Groesse() const;
  /// Removes the last Anzahl bytes of the file written, as KuerzeDatei does, and raises as it
  /// does. POSIX cuts through the descriptor; Windows opens the temporary file by its name
  /// without sharing, as the handle is closed by then.
  void Kuerze(std::uint64_t Anzahl);
  /// Makes the file durable and puts it in the target's place.
  void Uebernimm();

 private:
  enum class TArt { Neu, Temporaer, AnOrt, Direkt };

  std::u16string ziel_;
  std::u16string arbeitsname_;  // the temporary file's name, which the cut opens (Windows)
  std::intptr_t fd_ = -1;  // the file being written: a descriptor or a handle
  std::intptr_t zielFd_ = -1;  // the target itself, while it waits to be written in place
  std::intptr_t ordner_ = -1;  // the target's folder, where the system holds it open (POSIX)
  bool ordnerLesbar_ = false;  // and whether it was opened for reading, so it can be synced
  std::string basis_;  // the target's name in that folder (POSIX)
  TArt art_ = TArt::AnOrt;  // the kind of file being written, which Direkt() asks
  const TAusgabeart* weg_ = nullptr;  // that kind's commit and abandon (POSIX)
  bool uebernommen_ = false;
};

}  // namespace plattform
