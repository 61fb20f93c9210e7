#include "platform/arguments.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}
