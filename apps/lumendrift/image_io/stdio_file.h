// A C stream that closes itself, for the libraries that read and write through FILE.
#pragma once

#include <cstdio>
#include <memory>

namespace lumendrift {

struct StdioFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

// A stream on a duplicate of `fd`, so that closing the stream leaves `fd` open for its owner.
std::FILE* openDuplicate(int fd, const char* mode);

}  // namespace lumendrift
