#include "main/driver.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
  run(program_arguments(argc, argv));
}
