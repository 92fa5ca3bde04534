// orvesta-web-icons DIR SIZE...: the program's icon as DIR/icon-SIZE.png for the page (its
// manifest, the home screen, the tab). Run by the web build under node; the PNG is packed with
// node's own zlib, since the web build has no libpng.

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/icon/Icon.h"

// clang-format off
EM_JS(int, orvesta_write_png, (const char* path, int width, int height,
                               const std::uint8_t* rgba), {
  const fs = require('fs');
  const zlib = require('zlib');
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  const crc = (bytes) => {
    let c = -1;
    for (const byte of bytes) c = table[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  };
  const chunk = (kind, body) => {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(kind, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const stride = width * 4;
  const lines = Buffer.alloc((stride + 1) * height);  // each line with filter 0
  for (let y = 0; y < height; y++) {
    Buffer.from(HEAPU8.buffer, rgba + y * stride, stride).copy(lines, y * (stride + 1) + 1);
  }
  const signature = Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]);
  try {
    fs.writeFileSync(UTF8ToString(path), Buffer.concat([
      signature, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(lines, { level: 9 })),
      chunk('IEND', Buffer.alloc(0))]));
    return 1;
  } catch (error) {
    return 0;
  }
});
// clang-format on

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvesta-web-icons DIR SIZE...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "orvesta-web-icons: %s is not a size from 1 to 1024\n", argv[i]);
      return 2;
    }
    const orvesta::icon::Image image = orvesta::icon::DrawIcon(size);
    const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
    if (!orvesta_write_png(path.c_str(), image.width, image.height, image.rgba.data())) {
      std::fprintf(stderr, "orvesta-web-icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
