// orvesta-icon DIR SIZE...: writes the program's icon as DIR/SIZExSIZE/apps/orvesta.png, the
// layout of an icon theme folder, for every size asked for.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/Png.h"
#include "tools/icon/Icon.h"

int main(int argc, char** argv) {
  // Status 2 marks a call that cannot be carried out as typed; 1 is kept for a file that could not
  // be written.
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvesta-icon DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path top = argv[1];
  for (int i = 2; i < argc; ++i) {
    // Text without a leading number gives 0 and fails the range check. Sizes are handled in turn,
    // so with "16 0" the 16 pixel icon is already written when 0 ends the run.
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "orvesta-icon: %s is not a size from 1 to 1024\n", argv[i]);
      return 2;
    }
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = top / square / "apps";
    std::error_code error;
    // The error code overload does not throw; the write below decides whether this size failed.
    std::filesystem::create_directories(folder, error);
    const orvesta::icon::Image image = orvesta::icon::DrawIcon(size);
    if (!orvesta::frontend::WritePngImage(folder / "orvesta.png", image.width, image.height,
                                          image.rgba)) {
      std::fprintf(stderr, "orvesta-icon: cannot write %s\n", (folder / "orvesta.png").c_str());
      return 1;
    }
  }
  return 0;
}
