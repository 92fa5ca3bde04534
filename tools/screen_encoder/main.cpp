// orvesta-screen-encoder NAME ROWS CHARACTERS COLOURS OUTPUT
// Reads one screen image from its two layers and writes the C++ source that defines it. The
// build runs it for every image, so the art is edited as text and never as bytes.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/screen_encoder/Encoder.h"
#include "tools/screen_encoder/ScreenSource.h"

namespace {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: orvesta-screen-encoder NAME ROWS CHARACTERS COLOURS OUTPUT\n";
    return 2;
  }
  const std::string name = argv[1];
  const int rows = std::atoi(argv[2]);
  const std::string characterPath = argv[3];
  const std::string colourPath = argv[4];
  std::string characters;
  std::string colours;
  if (rows < 1 || rows > 50) {
    std::cerr << "orvesta-screen-encoder: rows must be 1 to 50\n";
    return 2;
  }
  for (const auto& [path, text] :
       {std::pair{characterPath, &characters}, std::pair{colourPath, &colours}}) {
    if (!ReadWholeFile(path, *text)) {
      std::cerr << "orvesta-screen-encoder: cannot read " << path << "\n";
      return 1;
    }
  }
  const orvesta::tools::ReadResult read =
      orvesta::tools::ReadScreenSource(characters, colours, rows, characterPath, colourPath);
  for (const std::string& error : read.errors) std::cerr << error << "\n";
  if (!read.errors.empty()) return 1;

  const std::string origin = BaseName(characterPath) + " and " + BaseName(colourPath);
  std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
  out << orvesta::tools::ImageDefinition(name, origin, orvesta::tools::EncodeCrunched(read.source));
  if (!out.flush()) {
    std::cerr << "orvesta-screen-encoder: cannot write " << argv[5] << "\n";
    return 1;
  }
  return 0;
}
