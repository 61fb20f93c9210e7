#pragma once
// The temporary files a new file is written into before it has its name. A run holds a lock on
// its temporary file (an open file description lock) for as long as the file exists, so that one
// left behind by a run that was killed (SIGKILL, a power loss) can be told from one still being
// written by any run that shares the lock, in any PID namespace; the process id in the name
// only keeps two runs' names apart.

#include <string>

// A fresh temporary name for this process: .qorvamel-PID-XXXXXX, six random letters or digits.
std::string temporary_name();

// Holds the unnamed file open for writing at fd, before it is given a temporary name: locks it
// for as long as the descriptor, or a copy of it, stays open. Where the file system keeps no
// locks it is held by nothing, and no clean-up removes it either.
void hold_unnamed(int fd);

// Holds, as hold_unnamed does, the temporary file just made as name in dirfd, open for writing
// at fd. False when a clean-up of another run took it for a stray before it was held: that run
// holds it, or has removed the name already; the caller makes another.
bool hold_made(int dirfd, const std::string& name, int fd);

// Removes from the directory open for reading at dirfd (its offset is moved) the temporary
// files that no run holds: only regular files of this user, named exactly as temporary_name
// names them, whose lock can be taken. Nothing else is touched: a file that cannot be opened,
// locked or removed is left, and so is every one where the file system keeps no locks. A
// directory open only as a path (O_PATH) is not listed.
void remove_strays(int dirfd);
