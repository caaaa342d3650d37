#pragma once
// A decompression writes its files afresh. The old file is removed rather
// than truncated: truncating a file whose data the system has not yet
// written out makes the file system write it out first (ext4 protects
// replaced files that way), which made a second decompression into the
// same folder several times slower; a removed file's pending data is
// simply dropped. A missing file is no error; a name that cannot be
// removed (a folder, no right) fails in the open that follows.
#include <unistd.h>

#include <string>

inline void RemoveFileToRewrite(const std::string& path) { ::unlink(path.c_str()); }
