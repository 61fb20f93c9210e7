#pragma once
// How code page 437 bytes look on a terminal.

#include <cstdint>

#include "platform/cp437.h"

// A printable ASCII stand-in for a code page 437 byte, for terminals without Unicode.
char cp437_ascii(uint8_t byte);
