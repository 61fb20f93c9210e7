#pragma once
// The encodings a text may be read in, besides the DOS bytes, and their conversion to Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a text's bytes are. detect: UTF-16 by its byte-order mark, else UTF-8 where its valid
// characters outnumber its invalid bytes, else the DOS bytes as they are (cp437: stored so in
// every code page).
enum class Encoding { detect, cp437, utf8, utf16, latin1, cp1252, iso8859_15, cp850 };

// The encoding a name on the command line means (case and '-' / '_' aside: "UTF-8", "utf8",
// "ISO-8859-1"), or none.
std::optional<Encoding> encoding_named(std::string_view name);
// The names encoding_named takes, for a message: "latin1, cp1252, ...".
std::string encoding_names();
// The encoding's own name, for the notes.
std::string_view encoding_name(Encoding encoding);

// Whether the encoding gives each byte one character (latin1, cp1252, iso-8859-15, cp850).
bool single_byte(Encoding encoding);
// The character a byte of a single-byte encoding stands for; U+FFFD where it stands for none.
char32_t single_byte_char(Encoding encoding, uint8_t byte);

// The two orders of UTF-16's bytes.
enum class ByteOrder { little, big };

// Turns UTF-16 fed in pieces into UTF-8. The first two bytes may be a byte-order mark, which
// chooses the order and is dropped; without one the order is the one given. A surrogate without
// its pair, and an odd last byte, become U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(ByteOrder order = ByteOrder::little)
      : big_endian_(order == ByteOrder::big) {}
  // Appends the UTF-8 of bytes to out.
  void feed(std::string_view bytes, std::string& out);
  // Appends what an odd last byte or an unpaired surrogate left.
  void finish(std::string& out);

 private:
  void unit(uint16_t unit, std::string& out);

  bool started_ = false;
  bool big_endian_ = false;
  int held_ = -1;      // a unit's first byte, waiting for its second
  uint16_t high_ = 0;  // a high surrogate waiting for its low one
};

// Whether bytes begin with a byte-order mark of UTF-16, in either order.
bool utf16_marked(std::string_view bytes);
// The order of the UTF-16 that the first bytes of a text are, told by their NULs: every second
// byte is NUL in that order, and not all of the others; none where that holds in neither.
std::optional<ByteOrder> utf16_by_nuls(std::string_view head);
