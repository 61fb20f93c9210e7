#include <string>
#include <vector>

#include "main/driver.h"

int main(int argc, char** argv) {
  run(std::vector<std::string>(argv + 1, argv + argc));
}
