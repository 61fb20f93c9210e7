#include "platform/devices.h"

#include <gtest/gtest.h>

TEST(DeviceOf, NamesTheDeviceWhateverFollowsItsName) {
  struct Case {
    const char* name;
    const char* device;
  } cases[] = {
      {"CON", "CON"},
      {"con", "CON"},
      {"Prn", "PRN"},
      {"aux.txt", "AUX"},
      {"nul.x.pas", "NUL"},
      {"COM0", "COM0"},
      {"com9.txt", "COM9"},
      {"LPT0", "LPT0"},
      {"lpt1", "LPT1"},
      {"COM1:", "COM1"},
      {"con .txt", "CON"},
      {"aux  ", "AUX"},
      {"console", ""},
      {"com10", ""},
      {"lpt", ""},
      {"COMA", ""},
      {"x.con", ""},
      {"_con", ""},
      {"", ""},
      {".con", ""},
      {" con", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(device_of(c.name), c.device);
  }
}
