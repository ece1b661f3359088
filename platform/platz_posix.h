// SPDX-License-Identifier: MIT
#pragma once
// Shared by the POSIX implementation files only: room for a file to grow, made sure of before
// it is overwritten in place, so that a full disk cannot stop the copy half-way.
// platz_linux.cpp has Linux's form, which reserves the space; platz_posix.cpp the portable
// one, which can only look whether it is free.

#include <sys/types.h>

namespace plattform::posix {

/// Makes sure that the ordinary file fd, Alt bytes long, can grow to Neu bytes, without
/// changing its size or its bytes: 0, or -1 with errno set (ENOSPC where the room is not
/// there). Linux reserves the room beyond the file's end (fallocate, FALLOC_FL_KEEP_SIZE;
/// a file system that cannot is written without). The portable form asks the file system
/// for its free space (fstatvfs): what others write meanwhile can still take it.
int SichereRaum(int fd, off_t Alt, off_t Neu);

}  // namespace plattform::posix
