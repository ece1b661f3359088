// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: a file's access ACL, the entries beyond its
// owner, group and others, so that a replaced output gives no one more access than the old
// one did. Each call answers as a system call does: 0, or -1 with errno set. acl_linux.cpp
// has Linux's form; acl_posix.cpp the portable one: POSIX has no ACLs, so it keeps none.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace plattform::posix {

/// The access ACL of the entry Name in the folder that OrdnerFd holds, which fstatat (links
/// not followed) described as Stand, in the system's own form, into Acl; empty where the file
/// has none beyond its mode bits or its file system keeps none. Fails where the entry is no
/// longer the file that Stand describes. The portable form always gives an empty Acl.
int LiesZugriffsAcl(int OrdnerFd, const std::string& Name, const struct stat& Stand, std::string& Acl);

/// Gives the file fd, open for writing, the access ACL Acl as LiesZugriffsAcl read it, fitted
/// to the mode Modus: its owner, group class and others take Modus's bits, and where
/// OhneGruppe is true the owning group's own entry is cleared as well. An empty Acl removes
/// any the file has, such as one inherited from its folder's default ACL (not the portable
/// form, which can see none). The file's mode bits then show Modus.
int SetzeZugriffsAcl(int fd, std::string Acl, mode_t Modus, bool OhneGruppe);

}  // namespace plattform::posix
