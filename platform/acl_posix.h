// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: a file's access ACL, the entries beyond its
// owner, group and others, so that a replaced output gives no one more access than the old
// one did. Each call answers as a system call does: 0, or -1 with errno set.

#include <sys/types.h>

#include <string>

namespace plattform::posix {

/// The access ACL of the file that fd holds (a descriptor opened with O_PATH will do), in the
/// system's own form, into Acl; empty where the file has none beyond its mode bits or its file
/// system keeps none.
int LiesZugriffsAcl(int fd, std::string& Acl);

/// Gives the file fd, open for writing, the access ACL Acl as LiesZugriffsAcl read it, fitted
/// to the mode Modus: its owner, group class and others take Modus's bits, and where
/// OhneGruppe is true the owning group's own entry is cleared as well. An empty Acl removes
/// any the file has, such as one inherited from its folder's default ACL. The file's mode
/// bits then show Modus.
int SetzeZugriffsAcl(int fd, std::string Acl, mode_t Modus, bool OhneGruppe);

}  // namespace plattform::posix
