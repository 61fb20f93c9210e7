#include "console/capformat.h"

#include <term.h>  // tiparm

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace {

// The terminfo library's stack: a push onto a full one is lost, a pop from an empty one is 0.
constexpr int stack_size = 20;

// Where a skip over a condition's branch ends, as the library finds it: past the first %; (or,
// with at_else, %e) at the level it starts on, nested %? ... %; passed over; npos for none.
size_t past_branch(const std::string& format, size_t from, bool at_else) {
  int level = 0;
  for (size_t at = from; at < format.size(); ++at) {
    if (format[at] != '%' || ++at == format.size()) continue;
    const char op = format[at];
    if (op == '?') {
      ++level;
    } else if (op == ';') {
      if (level-- == 0) return at + 1;
    } else if (op == 'e' && at_else && level == 0) {
      return at + 1;
    }
  }
  return std::string::npos;
}

int apply(char op, int x, int y) {
  const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
  switch (op) {
    case '+':
      return static_cast<int>(ux + uy);
    case '-':
      return static_cast<int>(ux - uy);
    case '*':
      return static_cast<int>(ux * uy);
    case '/':
      return y ? x / y : 0;
    case 'm':
      return y ? x % y : 0;
    case '&':
      return x & y;
    case '|':
      return x | y;
    case '^':
      return x ^ y;
    case '=':
      return x == y;
    case '<':
      return x < y;
    case '>':
      return x > y;
    case 'A':
      return x && y;
    default:  // 'O'
      return x || y;
  }
}

}  // namespace

std::string without_padding(std::string text) {
  for (size_t at; (at = text.find("$<")) != std::string::npos;) {
    const size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

CapFormat::CapFormat(std::string format)
    : format_(std::move(format)), padded_(format_.find("$<") != std::string::npos) {
  compiled_ = compile();
  if (!compiled_) ops_.clear();
}

// One operation after a %, at the character after it; at moves past it. False for one the
// library has and this does not (strings, characters, widths, more than two parameters).
bool CapFormat::compile_operation(size_t& at) {
  const size_t start = at - 1;
  const char op = format_[at++];
  auto add = [this, start](Op::Kind kind, char what = 0, int value = 0) {
    ops_.push_back({kind, what, value, start, 0});
  };
  if (op == '%') {
    ops_.push_back({Op::text, 0, 0, start, 1});  // the first of the two
  } else if (op == 'p') {
    if (at == format_.size() || format_[at] < '1' || format_[at] > '2') return false;
    add(Op::param, 0, format_[at++] - '1');
  } else if (op == '{') {
    int value = 0;
    for (; at < format_.size() && format_[at] >= '0' && format_[at] <= '9'; ++at)
      value = value * 10 + (format_[at] - '0');
    if (at == format_.size() || format_[at++] != '}') return false;
    add(Op::constant, 0, value);
  } else if (op == '\'') {
    if (at + 1 >= format_.size() || format_[at + 1] != '\'') return false;
    add(Op::constant, 0, static_cast<unsigned char>(format_[at]));
    at += 2;
  } else if (op == 'd' || op == 'i') {
    add(op == 'd' ? Op::print : Op::increment);
  } else if (std::strchr("+-*/m&|^=<>AO", op)) {
    add(Op::binary, op);
  } else if (op == '!' || op == '~') {
    add(Op::unary, op);
  } else if (op == 't' || op == 'e') {
    const size_t past = past_branch(format_, at, op == 't');
    if (past == std::string::npos) return false;
    add(op == 't' ? Op::unless : Op::jump, 0, static_cast<int>(past));
  } else if (op == '?' || op == ';') {
    add(Op::none);  // a place a branch may end at
  } else {
    return false;
  }
  return true;
}

// The operations in order. A branch's end is found as a place in the format, which must be where
// an operation begins (or the end), and becomes that operation.
bool CapFormat::compile() {
  ops_.reserve(format_.size());
  bool operations = false, params = false;
  for (size_t at = 0; at < format_.size();) {
    if (format_[at] != '%') {
      const size_t start = at;
      at = std::min(format_.find('%', at), format_.size());
      ops_.push_back({Op::text, 0, 0, start, at - start});
      continue;
    }
    if (++at == format_.size() || !compile_operation(at)) return false;
    params = params || ops_.back().kind == Op::param;
    operations = operations || (ops_.back().kind != Op::text && ops_.back().kind != Op::none);
  }
  // Without any %p the library pushes the parameters itself, as termcap strings expect.
  if (operations && !params) return false;
  for (Op& op : ops_) {
    if (op.kind != Op::unless && op.kind != Op::jump) continue;
    const auto target = static_cast<size_t>(op.value);
    const auto found = std::find_if(ops_.begin(), ops_.end(),
                                    [target](const Op& other) { return other.at == target; });
    if (found == ops_.end() && target != format_.size()) return false;
    op.value = static_cast<int>(found - ops_.begin());
  }
  return true;
}

std::string CapFormat::run(int p1, int p2) const {
  int params[2] = {p1, p2};
  int stack[stack_size];
  int depth = 0;
  auto push = [&](int value) {
    if (depth < stack_size) stack[depth++] = value;
  };
  auto pop = [&] { return depth > 0 ? stack[--depth] : 0; };
  bool incremented = false;  // as the library, a second %i adds nothing
  std::string out;
  for (size_t next = 0; next < ops_.size();) {
    const Op& op = ops_[next++];
    switch (op.kind) {
      case Op::text:
        out.append(format_, op.at, op.n);
        break;
      case Op::param:
        push(params[op.value]);
        break;
      case Op::constant:
        push(op.value);
        break;
      case Op::print: {
        char digits[12];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, pop()).ptr);
        break;
      }
      case Op::increment:
        if (!std::exchange(incremented, true)) ++params[0], ++params[1];
        break;
      case Op::binary: {
        const int y = pop(), x = pop();
        push(apply(op.what, x, y));
        break;
      }
      case Op::unary: {
        const int x = pop();
        push(op.what == '!' ? !x : ~x);
        break;
      }
      case Op::unless:
        if (pop() == 0) next = static_cast<size_t>(op.value);
        break;
      case Op::jump:
        next = static_cast<size_t>(op.value);
        break;
      case Op::none:
        break;
    }
  }
  return padded_ ? without_padding(std::move(out)) : out;
}

std::string CapFormat::operator()(int p1, int p2) const {
  if (compiled_) return run(p1, p2);
  const char* filled = tiparm(format_.c_str(), p1, p2);
  return filled ? without_padding(filled) : "";
}
