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

/// True when both names exist and denote one and the same file (links, hard links, aliases).
bool DieselbeDatei(std::u16string_view Name1, std::u16string_view Name2);

/// True when a command-line argument must be taken as one file name although it holds the
/// parameter character: where "/" also separates folders and the argument holds one after its
/// first character, when it is a relative path, or an absolute one whose first folder exists.
/// Always false where "/" only starts parameters.
bool IstDateinameMitOrdner(std::u16string_view Argument);

}  // namespace plattform
