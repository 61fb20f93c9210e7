#pragma once
// The names DOS and Windows keep for their devices: a file given such a name is the device there,
// whatever follows the name after a dot (con.pas, nul.x.pas, aux.txt).

#include <string>
#include <string_view>

// The device that DOS and Windows open for the path component name, in capitals: CON, PRN, AUX,
// NUL, COM0-COM9 or LPT0-LPT9, in any case, whatever follows it after a "." or a ":" and with
// the blanks before those dropped, as both drop them; empty for any other name.
std::string device_of(std::string_view name);
