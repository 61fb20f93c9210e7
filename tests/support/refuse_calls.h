#pragma once
// Makes the process (and what it runs) meet a file system or kernel that lacks a call: chosen
// system calls fail with an errno, or kill the process at the moment they are made, through a
// seccomp filter that lasts until the process ends.

#include <cstdint>
#include <string>
#include <vector>

struct Refusal {
  long call;           // the system call's number
  int err;             // the errno it fails with; 0 kills the process instead
  uint32_t flags = 0;  // when set, only calls whose argument number arg has one of these bits
  int arg = 2;         // counted from 0: the third, where openat has its flags
  bool exact = false;  // only calls whose argument number arg is flags itself
};

// The refusals named by a word: "tmpfile" (opening an unnamed file), "fchmod", "rename",
// "renameat2", "link", "link by descriptor" (linkat's AT_EMPTY_PATH, which older kernels allow
// only with a privilege), "lock" (an open file description lock, as a file system that keeps
// none refuses it); none for an unknown word.
std::vector<Refusal> refusals_named(const std::string& word, int err);

// Installs the refusals; false when the kernel takes no filter.
bool refuse(const std::vector<Refusal>& refusals);
