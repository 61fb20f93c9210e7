// refuse WORD=ERRNO... -- PROGRAM ARGS...: runs the program where the named system calls fail
// with the errno (a number), or kill it when made (=kill), as a file system or kernel that
// lacks them would; the words are those of refusals_named.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "refuse_calls.h"

int main(int argc, char** argv) {
  std::vector<Refusal> refusals;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    std::string rule = argv[at];
    size_t equals = rule.find('=');
    std::string how = equals == std::string::npos ? "" : rule.substr(equals + 1);
    auto named = refusals_named(rule.substr(0, equals), how == "kill" ? 0 : std::atoi(how.c_str()));
    if (named.empty() || (how != "kill" && std::atoi(how.c_str()) <= 0)) {
      std::fprintf(stderr, "refuse: not a rule: %s\n", argv[at]);
      return 125;
    }
    refusals.insert(refusals.end(), named.begin(), named.end());
  }
  if (at + 1 >= argc) {
    std::fprintf(stderr, "usage: refuse WORD=ERRNO|kill... -- PROGRAM ARGS...\n");
    return 125;
  }
  if (!refuse(refusals)) {
    std::perror("refuse: seccomp");
    return 125;
  }
  execv(argv[at + 1], argv + at + 1);
  std::perror("refuse: exec");
  return 126;
}
