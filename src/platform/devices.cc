#include "platform/devices.h"

#include <algorithm>

std::string device_of(std::string_view name) {
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; });
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return upper;
  const bool numbered = upper.size() == 4 &&
                        (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
                        upper[3] <= '9';
  return numbered ? upper : "";
}
