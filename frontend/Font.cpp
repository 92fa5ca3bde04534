/*
 * Turns PSF console fonts into tables of 256 glyphs with one byte per pixel row. ParsePsf picks
 * the version by the leading magic bytes; that version's parser checks the header, copies the
 * glyph bits, reads the Unicode table behind them and has SortTable prepare the lookups.
 * BuildCp437Font then fills the codes, from the program's own glyphs first and from the parsed
 * fonts after that, searching those in a strict and then a lenient pass. The embedded sets are
 * built on first use and kept until the program ends, so references to them stay valid.
 */
#include "frontend/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frontend/Cp437.h"
#include "frontend/FontData.h"
#include "frontend/FontGlyphs.h"

namespace orvesta::frontend {
namespace {

constexpr std::uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1ModeHasTable = 0x02, kPsf1ModeHasSeq = 0x04;
constexpr std::uint32_t kPsf2Magic = 0x864AB572;
constexpr std::uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF, kPsf2StartSequence = 0xFE;
constexpr std::uint16_t kPsf1Separator = 0xFFFF, kPsf1StartSequence = 0xFFFE;

// The caller must have checked that four bytes exist at `at`. Each byte is widened before its
// shift, so a top byte of 80h or more does not run into the sign bit of an int.
std::uint32_t ReadLe32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// Decodes one UTF-8 character at `at`; nothing on a malformed or truncated one.
std::optional<char32_t> DecodeUtf8(std::span<const std::uint8_t> data, std::size_t& at) {
  // The caller guarantees that `at` is inside the data, and `at` moves only on success. For
  // example, E2 96 BA starts with 2 from the lead byte; 2 << 6 | 16h is 96h, and 96h << 6 | 3Ah is
  // U+25BA.
  const std::uint8_t lead = data[at];
  int extra = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // One check covers all continuation bytes, so the loop below cannot read past the end.
  if (at + 1 + static_cast<std::size_t>(extra) > data.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const std::uint8_t next = data[at + static_cast<std::size_t>(i)];
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (next & 0x3F);
  }
  at += 1 + static_cast<std::size_t>(extra);
  return value;
}

// firstUnicode must be filled before the sort, while the table is still in file order. Walking
// backwards writes a glyph's earliest entry last, so it wins: with U+2500 and then U+2501 listed
// for glyph 5, the result is U+2500. The indexes need no check here, because the table readers
// only store glyph numbers below glyphCount.
void SortTable(PsfFont& font) {
  auto& table = font.unicodeToGlyph;
  font.firstUnicode.assign(static_cast<std::size_t>(font.glyphCount), 0);
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    font.firstUnicode[static_cast<std::size_t>(it->second)] = it->first;
  }
  // A character listed for two glyphs keeps its first: stable sort, then unique by value.
  std::stable_sort(table.begin(), table.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  table.erase(std::unique(table.begin(), table.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              table.end());
}

// Reads little-endian 16-bit values, one list per glyph, each closed by a separator. Once a
// sequence starts, the rest of that glyph's list is skipped. Every glyph needs its separator even
// when it lists nothing; a table that ends early rejects the whole font.
bool ReadPsf1Table(std::span<const std::uint8_t> table, PsfFont& font, std::string& whyNot) {
  std::size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > table.size()) {
        whyNot = "PSF 1 Unicode table ends inside glyph " + std::to_string(glyph);
        return false;
      }
      const std::uint16_t value = static_cast<std::uint16_t>(table[at] | table[at + 1] << 8);
      at += 2;
      if (value == kPsf1Separator) break;
      if (value == kPsf1StartSequence) inSequence = true;
      if (!inSequence) font.unicodeToGlyph.emplace_back(value, glyph);
    }
  }
  return true;
}

// FFh and FEh cannot occur in UTF-8, so the markers can be tested before decoding. Characters
// inside a sequence are still decoded in order to step over them, so a malformed one there rejects
// the font too.
bool ReadPsf2Table(std::span<const std::uint8_t> table, PsfFont& font, std::string& whyNot) {
  std::size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at >= table.size()) {
        whyNot = "PSF 2 Unicode table ends inside glyph " + std::to_string(glyph);
        return false;
      }
      if (table[at] == kPsf2Separator) {
        ++at;
        break;
      }
      if (table[at] == kPsf2StartSequence) {
        inSequence = true;
        ++at;
        continue;
      }
      const auto value = DecodeUtf8(table, at);
      if (!value) {
        whyNot = "PSF 2 Unicode table has a malformed character for glyph " + std::to_string(glyph);
        return false;
      }
      if (!inSequence) font.unicodeToGlyph.emplace_back(*value, glyph);
    }
  }
  return true;
}

bool TakeGlyphs(std::span<const std::uint8_t> data, std::size_t offset, PsfFont& font,
                std::string& whyNot) {
  const std::size_t bytes = static_cast<std::size_t>(font.glyphCount) *
                            static_cast<std::size_t>(font.height) *
                            static_cast<std::size_t>(font.bytesPerRow);
  // The offset is compared first because the subtraction would wrap around if it lay past the end.
  // Once this passes, offset plus glyphs.size() lies within the data, which both parsers rely on
  // when they take the subspan for the Unicode table.
  if (offset > data.size() || data.size() - offset < bytes) {
    whyNot = "PSF glyph data runs past the end of the file";
    return false;
  }
  font.glyphs.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                     data.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
  return true;
}

std::optional<PsfFont> ParsePsf1(std::span<const std::uint8_t> data, std::string& whyNot) {
  if (data.size() < 4) {
    whyNot = "PSF 1 header is truncated";
    return std::nullopt;
  }
  PsfFont font;
  const std::uint8_t mode = data[2];
  font.width = 8;
  font.height = data[3];
  font.bytesPerRow = 1;
  // With one byte per row, a glyph takes as many bytes as its height. A 512-glyph font of height
  // 16 therefore has its table at 4 + 512 * 16 = 8196.
  font.glyphCount = (mode & kPsf1Mode512) ? 512 : 256;
  if (font.height == 0) {
    whyNot = "PSF 1 font has glyphs of height 0";
    return std::nullopt;
  }
  if (!TakeGlyphs(data, 4, font, whyNot)) return std::nullopt;
  // Either flag means that a table follows the glyphs. Without one unicodeToGlyph stays empty,
  // which ChooseGlyph reads as glyphs in code-page order.
  if (mode & (kPsf1ModeHasTable | kPsf1ModeHasSeq)) {
    if (!ReadPsf1Table(data.subspan(4 + font.glyphs.size()), font, whyNot)) return std::nullopt;
  }
  SortTable(font);
  return font;
}

std::optional<PsfFont> ParsePsf2(std::span<const std::uint8_t> data, std::string& whyNot) {
  constexpr std::size_t kHeaderBytes = 32;
  if (data.size() < kHeaderBytes) {
    whyNot = "PSF 2 header is truncated";
    return std::nullopt;
  }
  const std::uint32_t headerSize = ReadLe32(data, 8);
  const std::uint32_t flags = ReadLe32(data, 12);
  const std::uint32_t glyphCount = ReadLe32(data, 16);
  const std::uint32_t bytesPerGlyph = ReadLe32(data, 20);
  const std::uint32_t height = ReadLe32(data, 24);
  const std::uint32_t width = ReadLe32(data, 28);
  // Limits far above any console font keep the size arithmetic below from overflowing.
  if (width == 0 || height == 0 || width > 64 || height > 64 || glyphCount == 0 ||
      glyphCount > 65536) {
    whyNot = "PSF 2 font has an unusable glyph size or count";
    return std::nullopt;
  }
  PsfFont font;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytesPerRow = static_cast<int>((width + 7) / 8);
  font.glyphCount = static_cast<int>(glyphCount);
  // Later code steps through the glyphs by height * bytesPerRow, so the header's own figure has to
  // agree. A width of 9 rounds up to 2 bytes per row, and 16 such rows need exactly 32 bytes.
  if (bytesPerGlyph != height * static_cast<std::uint32_t>(font.bytesPerRow)) {
    whyNot = "PSF 2 glyph size does not match its width and height";
    return std::nullopt;
  }
  if (headerSize < kHeaderBytes) {
    whyNot = "PSF 2 header size is too small";
    return std::nullopt;
  }
  // Glyphs start where the header says it ends, not at byte 32, so the extra bytes of a longer
  // header are skipped.
  if (!TakeGlyphs(data, headerSize, font, whyNot)) return std::nullopt;
  if (flags & kPsf2HasUnicodeTable) {
    if (!ReadPsf2Table(data.subspan(headerSize + font.glyphs.size()), font, whyNot)) {
      return std::nullopt;
    }
  }
  SortTable(font);
  return font;
}

PsfFont ParseEmbedded(const std::uint8_t* data, std::size_t size, const char* name) {
  std::string whyNot;
  auto font = ParsePsf({data, size}, whyNot);
  if (!font) {
    // The fonts are part of the program; a bad one is a build fault, not a run-time state.
    std::fprintf(stderr, "embedded font %s is unusable: %s\n", name, whyNot.c_str());
    std::abort();
  }
  return *std::move(font);
}

// Whether the font's glyph for `unicode` was drawn for it, rather than listed as a stand-in
// for a character the font lacks: it must be the glyph's first value, or the first value
// must be a character outside the code page (so no other code page character claims it).
bool DrawnFor(const PsfFont& font, int glyph, char32_t unicode) {
  const char32_t first = font.firstUnicode[static_cast<std::size_t>(glyph)];
  return first == unicode || UnicodeToCp437(first) < 0;
}

struct GlyphChoice {
  const PsfFont* font = nullptr;
  int glyph = 0;
};

std::optional<GlyphChoice> ChooseGlyph(const std::vector<const PsfFont*>& sources,
                                       std::uint8_t code) {
  const char32_t unicode = Cp437ToUnicode(code);
  for (const bool strict : {true, false}) {
    for (const PsfFont* font : sources) {
      // Without a Unicode table the glyphs are taken to be in code-page order already.
      const std::optional<int> glyph =
          font->unicodeToGlyph.empty() ? std::optional<int>(code) : font->GlyphFor(unicode);
      // This matters for a font without a table, where the code itself is the index: code 200 has
      // no glyph in a font of 128.
      if (!glyph || *glyph >= font->glyphCount) continue;
      if (strict && !font->unicodeToGlyph.empty() && !DrawnFor(*font, *glyph, unicode)) continue;
      return GlyphChoice{font, *glyph};
    }
  }
  return std::nullopt;
}

// `rows` must have room for font.height bytes. Only the first byte of each source row is taken,
// which is what cuts wider glyphs to their left 8 pixels.
void CopyGlyph(const PsfFont& font, int glyph, std::uint8_t* rows) {
  const std::size_t glyphBytes =
      static_cast<std::size_t>(font.height) * static_cast<std::size_t>(font.bytesPerRow);
  const std::uint8_t* source = font.glyphs.data() + static_cast<std::size_t>(glyph) * glyphBytes;
  for (int row = 0; row < font.height; ++row) {
    rows[row] = source[static_cast<std::size_t>(row * font.bytesPerRow)];
  }
}

}  // namespace

// The binary search depends on the order SortTable leaves behind. An empty table finds nothing.
std::optional<int> PsfFont::GlyphFor(char32_t unicode) const {
  auto found =
      std::lower_bound(unicodeToGlyph.begin(), unicodeToGlyph.end(), unicode,
                       [](const auto& entry, char32_t value) { return entry.first < value; });
  if (found == unicodeToGlyph.end() || found->first != unicode) return std::nullopt;
  return found->second;
}

std::optional<PsfFont> ParsePsf(std::span<const std::uint8_t> data, std::string& whyNot) {
  if (data.size() >= 2 && data[0] == kPsf1Magic0 && data[1] == kPsf1Magic1) {
    return ParsePsf1(data, whyNot);
  }
  if (data.size() >= 4 && ReadLe32(data, 0) == kPsf2Magic) return ParsePsf2(data, whyNot);
  whyNot = "not a PSF font";
  return std::nullopt;
}

Cp437Font BuildCp437Font(const std::vector<const PsfFont*>& sources) {
  Cp437Font result;
  if (sources.empty()) return result;
  result.height = sources.front()->height;
  result.rows.assign(256 * static_cast<std::size_t>(result.height), 0);
  // The first font sets the cell height and fonts of another height are dropped, since their rows
  // would not fit the cells. The first font always matches itself, so front() below is valid.
  std::vector<const PsfFont*> sameHeight;
  for (const PsfFont* font : sources) {
    if (font->height == result.height) sameHeight.push_back(font);
  }
  const PsfFont& first = *sameHeight.front();
  const std::optional<int> replacement = first.GlyphFor(U'\uFFFD');
  std::array<bool, 256> own{};
  for (const OwnGlyph& glyph : OwnGlyphs(result.height)) {
    // Each code owns `height` consecutive bytes, so at height 8 code 65 starts at byte 520.
    // Marking the code as own keeps the loop below from overwriting it.
    std::copy_n(glyph.rows, result.height, result.rows.data() + glyph.code * result.height);
    own[glyph.code] = true;
  }
  // Starting at 1 keeps the fonts from drawing anything into code 00h.
  for (int code = 1; code < 256; ++code) {
    if (own[static_cast<std::size_t>(code)]) continue;
    std::uint8_t* rows = result.rows.data() + code * result.height;
    if (const auto choice = ChooseGlyph(sameHeight, static_cast<std::uint8_t>(code))) {
      CopyGlyph(*choice->font, choice->glyph, rows);
      continue;
    }
    // The code is recorded even when a replacement glyph is drawn. Without a replacement its rows
    // keep the zeros from the assign above.
    result.missing.push_back(static_cast<std::uint8_t>(code));
    if (replacement) CopyGlyph(first, *replacement, rows);
  }
  return result;
}

// The static is initialised once, on the first call, even with several threads. The parsed fonts
// can be dropped when the lambda returns because BuildCp437Font copies their rows into the result.
const Cp437Font& Vga16Font() {
  static const Cp437Font font = [] {
    const PsfFont uni2 = ParseEmbedded(fontdata::kVga16Psf, fontdata::kVga16PsfSize, "Uni2-VGA16");
    const PsfFont greek =
        ParseEmbedded(fontdata::kGreekVga16Psf, fontdata::kGreekVga16PsfSize, "FullGreek-VGA16");
    return BuildCp437Font({&uni2, &greek});
  }();
  return font;
}

const Cp437Font& Vga8Font() {
  static const Cp437Font font = [] {
    const PsfFont uni2 = ParseEmbedded(fontdata::kVga8Psf, fontdata::kVga8PsfSize, "Uni2-VGA8");
    const PsfFont greek =
        ParseEmbedded(fontdata::kGreekVga8Psf, fontdata::kGreekVga8PsfSize, "FullGreek-VGA8");
    return BuildCp437Font({&uni2, &greek});
  }();
  return font;
}

const Cp437Font& FontForHeight(int fontHeight) {
  return fontHeight <= 8 ? Vga8Font() : Vga16Font();
}

}  // namespace orvesta::frontend
