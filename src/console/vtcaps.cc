#include "console/vtcaps.h"

#include <string>

namespace {

std::string csi(int a, char final) {
  return "\x1b[" + std::to_string(a) + final;
}

std::string csi(int a, int b, char final) {
  return "\x1b[" + std::to_string(a) + ";" + std::to_string(b) + final;
}

}  // namespace

TermCaps vt_console_caps() {
  TermCaps caps;
  caps.clear = "\x1b[H\x1b[2J";
  caps.sgr0 = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.rev = "\x1b[7m";
  caps.el = "\x1b[K";
  caps.ind = "\n";
  caps.ri = "\x1bM";
  caps.sc =
      "\x1b"
      "7";
  caps.rc =
      "\x1b"
      "8";
  caps.cup = [](int row, int col) { return csi(row + 1, col + 1, 'H'); };
  caps.csr = [](int top, int bottom) { return csi(top + 1, bottom + 1, 'r'); };
  caps.setaf = [](int colour) { return csi(colour < 8 ? 30 + colour : 82 + colour, 'm'); };
  caps.setab = [](int colour) { return csi(colour < 8 ? 40 + colour : 92 + colour, 'm'); };
  caps.sixteen_colours = true;
  caps.bce = true;
  return caps;
}

std::array<char32_t, 256> vt_console_glyphs(CodePage page) {
  std::array<char32_t, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte)
    glyphs[byte] = code_page_unicode(page, static_cast<uint8_t>(byte));
  return glyphs;
}
