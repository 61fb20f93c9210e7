#pragma once
// Numbers as the messages write them.

#include <cstdint>
#include <string>

// n in decimal with commas between the thousands: 10485760 is "10,485,760".
std::string with_thousands(uint64_t n);
