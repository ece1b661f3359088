// SPDX-License-Identifier: MIT
#pragma once
// Names of files: full paths, existence and identity.

#include <string>
#include <string_view>

namespace plattform {

/// The absolute path of Name: relative names are taken against the current folder and the
/// segments "." and ".." are resolved without consulting the file system.
std::u16string VollerPfad(std::u16string_view Name);

/// True when Name denotes an existing entry, links followed, that is not a folder.
bool DateiExistiert(std::u16string_view Name);

/// Why DateiExistiert gives false for Name: the system's error code of looking it up, or the
/// code for a folder (EISDIR, ERROR_DIRECTORY) where Name is one; 0 where it exists.
int Suchfehler(std::u16string_view Name);

/// True when both names exist and denote one and the same file (links, hard links, aliases).
bool DieselbeDatei(std::u16string_view Name1, std::u16string_view Name2);

/// The name by which the file routines reach what Name stands for as the input (Ausgabe
/// false) or as the output. On POSIX "-" alone is standard input or standard output, reached
/// through the process's own descriptor (Linux: /proc/self/fd/0, /proc/self/fd/1; elsewhere
/// /dev/fd/0, /dev/fd/1); "./-" is a file.
/// Every other name, and every name on Windows, is itself.
std::u16string Dateiname(std::u16string_view Name, bool Ausgabe);

/// True when Name, given as the output, is written through standard output: "-" (POSIX), or a
/// name that leads to the very file open as standard output (the same device and inode; for a
/// pipe the same pipe). Where the system cannot answer the question, true: console text on
/// standard error harms nothing, in the output it would. Always false on Windows.
bool FuehrtZurStandardausgabe(std::u16string_view Name);

/// True when a command-line argument must be taken as one file name although it holds the
/// parameter character: where "/" also separates folders and the argument holds one after its
/// first character, when it is a relative path, or an absolute one whose first folder exists.
/// Always false where "/" only starts parameters.
bool IstDateinameMitOrdner(std::u16string_view Argument);

}  // namespace plattform
