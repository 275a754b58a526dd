#include "platform/ReplacedFileMode.h"

#include <unistd.h>

#include <cerrno>

namespace tonvale {

int takeOverModeAndOwner(int descriptor, const struct stat& replaced) {
  // The owner first: a change of owner clears the set-id bits. Where the
  // owner cannot be kept, neither are they, as cp -p does.
  mode_t mode = replaced.st_mode & 07777;
  if (::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0) {
    mode &= ~mode_t{S_ISUID | S_ISGID};
  }
  return ::fchmod(descriptor, mode) == 0 ? 0 : errno;
}

}  // namespace tonvale
