/*
 * Finds a program beside the running one through Linux's /proc/self/exe, so the working directory
 * and PATH do not matter.
 */
#include "cli/SiblingBinary.h"

#include <unistd.h>

namespace tonvale::cli {

std::string siblingBinary(const std::string& name) {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink adds no terminator and returns -1 on failure; the path is then empty and the result
  // is "./" with the name.
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  return folder + "/" + name;
}

}  // namespace tonvale::cli
