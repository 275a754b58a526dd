#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>

namespace tonvale::test {

// Makes this process, and every program it then executes, refuse to open a
// file with no name (O_TMPFILE) with EOPNOTSUPP, as a file system without
// them (FAT, NFS) does, so a test can run the named-temporary path on any
// disk. For a child between fork and exec; false when the filter could not
// be installed (then the test that needs it sees the unnamed path and fails).
inline bool refuseUnnamedFiles() {
#if defined(__x86_64__)
  // O_TMPFILE holds O_DIRECTORY too: a folder opened for reading must pass.
  // open() takes the flags as its second argument, openat() as its third;
  // the filter reads their lower 32 bits (little-endian).
  constexpr auto kFlagsOfOpen = static_cast<unsigned>(offsetof(seccomp_data, args[1]));
  constexpr auto kFlagsOfOpenat = static_cast<unsigned>(offsetof(seccomp_data, args[2]));
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 9),  // else allow
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsOfOpenat),
      BPF_STMT(BPF_JMP | BPF_JA, 2),                         // to the flag test
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 0, 4),  // else allow
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsOfOpen),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, O_TMPFILE),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, O_TMPFILE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
  return false;
#endif
}

}  // namespace tonvale::test
