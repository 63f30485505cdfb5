// The few file-system services the help file needs: the Windows directory, the process's
// current directory, making a folder, and opening files with the runtime library's modes. Paths
// are the platform's (drive letter and backslashes); the portable backend maps drives onto
// folders of this machine (platform/portable/portable_files.h).
#pragma once

#include <cstddef>
#include <cstdio>

namespace lumendrift::platform {

// The Windows directory ("C:\WINDOWS") into `buffer` (capacity `capacity`, always
// zero-terminated); returns its length, 0 when unknown.
std::size_t windowsDirectory(char* buffer, std::size_t capacity);

// Makes `path` the current directory; false when it is no folder that can be entered.
bool setCurrentDirectory(const char* path);

// Makes the folder `path`, one level: its parent must exist. False when it cannot be made
// (among others, when it exists already).
bool createDirectory(const char* path);

// Opens a file as the runtime library's fopen does ("rb", "wb+"); none on failure.
std::FILE* openFile(const char* path, const char* mode);

}  // namespace lumendrift::platform
