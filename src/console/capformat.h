#pragma once
// A terminfo parameterised capability (cup, csr, setaf, ...) made ready to be filled in quickly:
// the frame writer fills in several for every frame. The operations the common entries use are
// done here, as the terminfo library does them; a capability with any other is filled in by the
// library itself. Either way the result is the library's, without padding.

#include <cstdint>
#include <string>
#include <vector>

// text without its padding ($<...>), a delay for terminals on slow serial lines, which a
// terminal program does not need.
std::string without_padding(std::string text);

class CapFormat {
 public:
  explicit CapFormat(std::string format);

  // The capability filled in with its first two parameters.
  std::string operator()(int p1, int p2 = 0) const;
  // Whether it is filled in here rather than by the library.
  bool compiled() const { return compiled_; }

 private:
  struct Op {
    enum Kind : uint8_t {
      text,
      param,
      constant,
      print,
      increment,
      binary,
      unary,
      unless,
      jump,
      none
    };
    Kind kind;
    char what;     // binary, unary: the operator
    int value;     // param: its index; constant: the number; unless, jump: where to go on
    size_t at, n;  // where in the format it begins; text: the number of its characters there
  };
  bool compile();
  bool compile_operation(size_t& at);
  std::string run(int p1, int p2) const;

  std::string format_;
  std::vector<Op> ops_;
  bool compiled_ = false;
  bool padded_ = false;  // the format holds padding, which comes off the result
};
