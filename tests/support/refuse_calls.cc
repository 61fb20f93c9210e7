#include "refuse_calls.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>

std::vector<Refusal> refusals_named(const std::string& word, int err) {
  if (word == "tmpfile") return {{__NR_openat, err, O_TMPFILE & ~O_DIRECTORY}};
  if (word == "fchmod") return {{__NR_fchmod, err}, {__NR_fchmodat, err}};
  if (word == "rename") return {{__NR_rename, err}, {__NR_renameat, err}, {__NR_renameat2, err}};
  if (word == "renameat2") return {{__NR_renameat2, err}};
  if (word == "link") return {{__NR_link, err}, {__NR_linkat, err}};
  if (word == "link by descriptor") return {{__NR_linkat, err, AT_EMPTY_PATH, 4}};
  if (word == "lock") return {{__NR_fcntl, err, F_OFD_SETLK, 1, true}};
  return {};
}

bool refuse(const std::vector<Refusal>& refusals) {
  std::vector<sock_filter> filter;
  for (const Refusal& r : refusals) {
    const uint32_t action =
        r.err ? SECCOMP_RET_ERRNO | static_cast<uint32_t>(r.err) : SECCOMP_RET_KILL_PROCESS;
    const auto skip = static_cast<uint8_t>(r.flags ? 3 : 1);
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(r.call), 0, skip));
    if (r.flags) {
      const auto at =
          static_cast<uint32_t>(offsetof(seccomp_data, args) + r.arg * sizeof(uint64_t));
      filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at));
      const uint16_t test = r.exact ? BPF_JEQ : BPF_JSET;
      filter.push_back(BPF_JUMP(BPF_JMP | test | BPF_K, r.flags, 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
