#pragma once

#include <string>

namespace tonvale {

// Where a chain of symbolic links from `path` ends, as open() follows it; the
// end need not exist yet. A relative link is read from the folder of the link
// that holds it. Returns false with errno set on a loop (ELOOP), a link too
// long to read or a failure to read one; `path` itself when it is no link.
bool followLinks(const std::string& path, std::string& resolved);

// The folder a path lies in: "." for a bare name, "/" for a name at the root.
std::string folderOf(const std::string& path);

}  // namespace tonvale
