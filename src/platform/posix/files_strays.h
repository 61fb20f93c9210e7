#pragma once
// The temporary files a new file is written into before it has its name. Each is named for the
// process that writes it, so that one left by a run that was killed (SIGKILL, a power loss) can
// be told from one still being written.

#include <string>

// A fresh temporary name for this process: .qorvamel-PID-XXXXXX, six random letters or digits.
std::string temporary_name();

// Removes from the directory open for reading at dirfd (its offset is moved) the temporary files
// of processes that are gone: only regular files of this user, named exactly as temporary_name
// names them. Nothing else is touched, and a file that cannot be removed is left; a directory
// open only as a path (O_PATH) is not listed.
void remove_strays(int dirfd);
