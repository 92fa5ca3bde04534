/*
 * Encodes RGBA pixels to PNG files and decodes them back into a frame through libpng. A snapshot
 * is rendered first, then passes through WritePng to WritePngImage, which does the encoding. Both
 * directions give libpng a table of row pointers into one contiguous pixel buffer. The file closes
 * itself on return, while the libpng structs are destroyed by hand on each way out.
 */
#include "frontend/Png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace orvesta::frontend {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The pointers lead into `rgba` itself, so it must hold width * height * 4 bytes and must not be
// resized while they are in use.
std::vector<png_bytep> RowPointers(std::vector<std::uint8_t>& rgba, int width = Frame::kWidth,
                                   int height = Frame::kHeight) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
  }
  return rows;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const Frame& frame) {
  return WritePngImage(path, Frame::kWidth, frame.height, frame.rgba);
}

bool WritePngImage(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgba) {
  // Checked before the file is opened, because "wb" would empty a file already there.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports its errors by longjmp; nothing with a destructor is created below this.
  std::vector<std::uint8_t> pixels(rgba.begin(), rgba.end());
  std::vector<png_bytep> rows = RowPointers(pixels, width, height);
  // A libpng error in any call below lands here with a non-zero value, so this must come before
  // them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail to reach the disk only now, and FileCloser drops the result of fclose.
  return std::fflush(file.get()) == 0;
}

std::optional<Frame> ReadPng(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  Frame frame;
  std::vector<png_bytep> rows = RowPointers(frame.rgba);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // The rows cover exactly 720x400 pixels of 4 bytes and png_read_image cannot see that size, so
  // any other shape is refused before reading. That includes the taller frames WritePng can write.
  const bool shapeFits = png_get_image_width(png, info) == Frame::kWidth &&
                         png_get_image_height(png, info) == Frame::kHeight &&
                         png_get_bit_depth(png, info) == 8 &&
                         png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA;
  if (!shapeFits) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return frame;
}

bool SnapshotPng(const screen::VgaText& vga, const std::filesystem::path& path,
                 std::uint64_t frameNumber) {
  return WritePng(path, RenderFrame(vga, frameNumber));
}

}  // namespace orvesta::frontend
