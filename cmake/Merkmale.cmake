# SPDX-License-Identifier: MIT
# What the POSIX system offers beyond POSIX, asked of its headers when the build is configured
# and written into platform/merkmale_posix.h. Each is used where the system has it, with a
# portable form behind it. BRLDOPPEL_PORTABEL builds the portable forms only, so that they can
# be tried on Linux: glibc declares every call asked for here, so a Linux build cannot show
# that the tree builds on a system that lacks them.
include(CheckCXXSymbolExists)
include(CheckIncludeFileCXX)
include(CheckStructHasMember)

# Linux only: each 1 where the system has it and the build is not the portable one.
function(brldoppel_linux variable)
  cmake_parse_arguments(ARG "" "" "SYMBOL;HEADERS;INCLUDE" ${ARGN})
  set(ergebnis 0)
  if(NOT BRLDOPPEL_PORTABEL)
    set(da TRUE)
    foreach(kopf IN LISTS ARG_INCLUDE)
      string(MAKE_C_IDENTIFIER "BRLDOPPEL_KOPF_${kopf}" name)
      check_include_file_cxx(${kopf} ${name})
      if(NOT ${name})
        set(da FALSE)
      endif()
    endforeach()
    foreach(symbol IN LISTS ARG_SYMBOL)
      string(MAKE_C_IDENTIFIER "BRLDOPPEL_SYMBOL_${symbol}" name)
      if(da)
        check_cxx_symbol_exists(${symbol} "${ARG_HEADERS}" ${name})
      endif()
      if(NOT da OR NOT ${name})
        set(da FALSE)
      endif()
    endforeach()
    if(da)
      set(ergebnis 1)
    endif()
  endif()
  set(${variable} ${ergebnis} PARENT_SCOPE)
endfunction()

set(_linux FALSE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_linux TRUE)
endif()

# Folders held by a descriptor that needs no right to read them.
brldoppel_linux(BRLDOPPEL_HAT_O_PATH SYMBOL O_PATH HEADERS fcntl.h)
# A new file without a name in a folder, named later through the process file system.
brldoppel_linux(BRLDOPPEL_HAT_O_TMPFILE SYMBOL O_TMPFILE HEADERS fcntl.h)
# The kernel copies between two files.
brldoppel_linux(BRLDOPPEL_HAT_COPY_FILE_RANGE SYMBOL copy_file_range HEADERS unistd.h)
# Space reserved beyond a file's end without changing its size.
brldoppel_linux(BRLDOPPEL_HAT_FALLOCATE SYMBOL fallocate FALLOC_FL_KEEP_SIZE HEADERS fcntl.h)
# Large pages asked for a block of memory.
brldoppel_linux(BRLDOPPEL_HAT_MADV_HUGEPAGE SYMBOL MADV_HUGEPAGE HEADERS sys/mman.h)
# The process file system as Linux has it: told by its magic number, /proc/self/fd and
# /proc/self/exe; access ACLs as extended attributes.
brldoppel_linux(BRLDOPPEL_HAT_PROCFS_LINUX SYMBOL fstatfs PROC_SUPER_MAGIC HEADERS "sys/vfs.h;linux/magic.h"
                INCLUDE sys/vfs.h linux/magic.h)
brldoppel_linux(BRLDOPPEL_HAT_XATTR_LINUX SYMBOL fgetxattr fsetxattr fremovexattr getxattr HEADERS sys/xattr.h
                INCLUDE sys/xattr.h)
if(NOT _linux)
  set(BRLDOPPEL_HAT_PROCFS_LINUX 0)
  set(BRLDOPPEL_HAT_XATTR_LINUX 0)
endif()

# POSIX, and asked for every build: a system may still lack it.
# Folders held for searching only (POSIX.1-2008; not in glibc).
check_cxx_symbol_exists(O_SEARCH fcntl.h BRLDOPPEL_HAT_O_SEARCH)
# Random bytes from the system (POSIX.1-2024); macOS declares it in sys/random.h.
check_include_file_cxx(sys/random.h BRLDOPPEL_HAT_SYS_RANDOM_H)
set(_zufall unistd.h)
if(BRLDOPPEL_HAT_SYS_RANDOM_H)
  list(APPEND _zufall sys/random.h)
endif()
check_cxx_symbol_exists(getentropy "${_zufall}" BRLDOPPEL_HAT_GETENTROPY)
# Times to the nanosecond: st_mtim (POSIX.1-2008), st_mtimespec (macOS), else seconds.
check_struct_has_member("struct stat" st_mtim sys/stat.h BRLDOPPEL_HAT_ST_MTIM LANGUAGE CXX)
check_struct_has_member("struct stat" st_mtimespec sys/stat.h BRLDOPPEL_HAT_ST_MTIMESPEC LANGUAGE CXX)
# The system's text of an error in a locale of one's own (POSIX.1-2008).
check_cxx_symbol_exists(strerror_l string.h BRLDOPPEL_HAT_STRERROR_L)

foreach(merkmal O_SEARCH SYS_RANDOM_H GETENTROPY ST_MTIM ST_MTIMESPEC STRERROR_L)
  if(BRLDOPPEL_HAT_${merkmal})
    set(BRLDOPPEL_HAT_${merkmal} 1)
  else()
    set(BRLDOPPEL_HAT_${merkmal} 0)
  endif()
endforeach()

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/platform/merkmale_posix.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/erzeugt/platform/merkmale_posix.h @ONLY)
