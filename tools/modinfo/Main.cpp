/*
 * Passes the arguments after the program name and the standard streams to RunModInfo.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/modinfo/ModInfo.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return orvesta::tools::RunModInfo(arguments, std::cout, std::cerr);
}
