// The code page table, the PSF reader and the embedded fonts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/Cp437.h"
#include "frontend/Font.h"

namespace orvesta::frontend {
namespace {

TEST(Cp437, EveryCodeHasItsOwnUnicodeValueAndMapsBack) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t unicode = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(unicode).second) << "code " << code << " repeats a Unicode value";
    EXPECT_EQ(UnicodeToCp437(unicode), code);
  }
}

TEST(Cp437, GraphicsOfTheControlRangeAndTheHighHalf) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
      {0x82, U'\u00E9'}, {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'},
      {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}, {0x41, U'A'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int(c.code);
}

TEST(Cp437, CharactersOutsideTheCodePage) {
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u00C0'), -1);  // A grave
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u25CF'), 0x07);  // a look-alike maps to the glyph that draws it
}

// A PSF font with `glyphs` glyphs of 8x`height`, glyph g filled with the byte g.
std::vector<std::uint8_t> Psf1(int height, bool with512, bool withTable) {
  std::vector<std::uint8_t> data = {
      0x36, 0x04, static_cast<std::uint8_t>((with512 ? 1 : 0) | (withTable ? 2 : 0)),
      static_cast<std::uint8_t>(height)};
  const int glyphs = with512 ? 512 : 256;
  for (int g = 0; g < glyphs; ++g) data.insert(data.end(), height, static_cast<std::uint8_t>(g));
  if (withTable) {
    for (int g = 0; g < glyphs; ++g) {
      // Glyph g draws U+2500+g, glyph 1 also U+263A; glyph 2 lists a sequence after FFFE that
      // must not count as a character of its own.
      auto put = [&](std::uint16_t v) {
        data.push_back(static_cast<std::uint8_t>(v));
        data.push_back(static_cast<std::uint8_t>(v >> 8));
      };
      put(static_cast<std::uint16_t>(0x2500 + g));
      if (g == 1) put(0x263A);
      if (g == 2) put(0xFFFE), put(0x0041), put(0x0301);
      put(0xFFFF);
    }
  }
  return data;
}

void PutLe32(std::vector<std::uint8_t>& data, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF 2 font of 4 glyphs, 10x3 pixels (two bytes a row), with a UTF-8 table.
std::vector<std::uint8_t> Psf2() {
  std::vector<std::uint8_t> data;
  PutLe32(data, 0x864AB572);
  PutLe32(data, 0);   // version
  PutLe32(data, 32);  // header size
  PutLe32(data, 1);   // has a Unicode table
  PutLe32(data, 4);   // glyphs
  PutLe32(data, 6);   // bytes per glyph
  PutLe32(data, 3);   // height
  PutLe32(data, 10);  // width
  for (int g = 0; g < 4; ++g) {
    for (int row = 0; row < 3; ++row) {
      data.push_back(static_cast<std::uint8_t>(0x10 * g + row));
      data.push_back(0xC0);
    }
  }
  const std::vector<std::uint8_t> table = {
      'A',  0xFF,                         // glyph 0: A
      0xE2, 0x96, 0x88, 0xFF,             // glyph 1: U+2588
      0xFE, 'e',  0xCC, 0x81, 0xFF,       // glyph 2: only a sequence
      0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xFF  // glyph 3: U+00E9 and U+20AC
  };
  data.insert(data.end(), table.begin(), table.end());
  return data;
}

TEST(Psf, ReadsVersionOneWithItsTable) {
  std::string whyNot;
  const auto font = ParsePsf(Psf1(8, true, true), whyNot);
  ASSERT_TRUE(font) << whyNot;
  EXPECT_EQ(font->glyphCount, 512);
  EXPECT_EQ(font->height, 8);
  EXPECT_EQ(font->GlyphFor(U'\u2500'), 0);
  EXPECT_EQ(font->GlyphFor(U'\u263A'), 1);
  EXPECT_EQ(font->GlyphFor(U'\u2501'), 1);
  EXPECT_EQ(font->GlyphFor(U'\u26FF'), 511);
  EXPECT_FALSE(font->GlyphFor(U'A'));  // only inside a sequence
}

TEST(Psf, ReadsVersionTwoWithItsTable) {
  std::string whyNot;
  const auto font = ParsePsf(Psf2(), whyNot);
  ASSERT_TRUE(font) << whyNot;
  EXPECT_EQ(font->width, 10);
  EXPECT_EQ(font->bytesPerRow, 2);
  EXPECT_EQ(font->GlyphFor(U'A'), 0);
  EXPECT_EQ(font->GlyphFor(U'\u2588'), 1);
  EXPECT_EQ(font->GlyphFor(U'\u00E9'), 3);
  EXPECT_EQ(font->GlyphFor(U'\u20AC'), 3);
  EXPECT_FALSE(font->GlyphFor(U'e'));

  // Wide glyphs give their left 8 pixels to the code-page font.
  const Cp437Font cp437 = BuildCp437Font({&*font});
  EXPECT_EQ(cp437.Glyph(0x41)[1], 0x01);
  EXPECT_EQ(cp437.Glyph(0xDB)[2], 0x12);
  EXPECT_EQ(cp437.Glyph(0x82)[0], 0x30);
  EXPECT_EQ(cp437.Glyph(0x00)[0], 0x00);
  EXPECT_EQ(cp437.missing.size(), 256u - 4u);  // 00h is blank by rule, not missing
}

TEST(Psf, RejectsBrokenFiles) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  auto cut = [](std::vector<std::uint8_t> data, std::size_t size) {
    data.resize(size);
    return data;
  };
  auto patch = [](std::vector<std::uint8_t> data, std::size_t at, std::uint8_t value) {
    data[at] = value;
    return data;
  };
  const auto psf1 = Psf1(16, false, true);
  const auto psf2 = Psf2();
  const Case cases[] = {
      {"empty", {}},
      {"not a font", {'G', 'I', 'F', '8', '9', 'a'}},
      {"PSF 1 header cut", cut(psf1, 3)},
      {"PSF 1 glyphs cut", cut(psf1, 4 + 256 * 16 - 1)},
      {"PSF 1 table cut", cut(psf1, psf1.size() - 1)},
      {"PSF 1 height 0", patch(psf1, 3, 0)},
      {"PSF 2 header cut", cut(psf2, 31)},
      {"PSF 2 glyphs cut", cut(psf2, 32 + 4 * 6 - 1)},
      {"PSF 2 table cut", cut(psf2, psf2.size() - 1)},
      {"PSF 2 glyph size wrong", patch(psf2, 20, 5)},
      {"PSF 2 header size too small", patch(psf2, 8, 16)},
      {"PSF 2 header size past the end", patch(patch(psf2, 8, 0), 10, 1)},
      {"PSF 2 glyph count huge", patch(psf2, 19, 0x7F)},
      {"PSF 2 bad UTF-8 in the table", patch(psf2, 32 + 24 + 2, 0x80)},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    EXPECT_FALSE(ParsePsf(c.data, whyNot)) << c.what;
    EXPECT_FALSE(whyNot.empty()) << c.what;
  }
}

// A 256-glyph PSF 1 font of height 2 whose glyph g is filled with `fill` + g and lists the
// given Unicode values (first value first).
std::vector<std::uint8_t> Psf1WithTable(std::uint8_t fill,
                                        const std::vector<std::vector<char16_t>>& table) {
  std::vector<std::uint8_t> data = {0x36, 0x04, 0x02, 2};
  for (int g = 0; g < 256; ++g) data.insert(data.end(), 2, static_cast<std::uint8_t>(fill + g));
  for (int g = 0; g < 256; ++g) {
    if (g < static_cast<int>(table.size())) {
      for (const char16_t v : table[static_cast<std::size_t>(g)]) {
        data.push_back(static_cast<std::uint8_t>(v));
        data.push_back(static_cast<std::uint8_t>(v >> 8));
      }
    }
    data.push_back(0xFF);
    data.push_back(0xFF);
  }
  return data;
}

TEST(Cp437Glyphs, PreferGlyphsDrawnForTheCharacterOverStandIns) {
  // Font A: glyph 0 is the up arrow, also listed as a stand-in for the up triangle; glyph 1
  // is a single-line corner standing in for the double-line one; glyph 2 the replacement.
  const auto a = Psf1WithTable(0x00, {{u'\u2191', u'\u25B2'}, {u'\u250C', u'\u2554'}, {0xFFFD}});
  // Font B: a real double-line corner, drawn for it, and its own up arrow.
  const auto b = Psf1WithTable(0x80, {{u'\u2554'}, {u'\u2191'}});
  std::string whyNot;
  const auto fontA = ParsePsf(a, whyNot);
  const auto fontB = ParsePsf(b, whyNot);
  ASSERT_TRUE(fontA && fontB) << whyNot;
  const Cp437Font font = BuildCp437Font({&*fontA, &*fontB});
  EXPECT_EQ(font.Glyph(0x18)[0], 0x00);  // the arrow from the first font
  EXPECT_EQ(font.Glyph(0xDA)[0], 0x01);  // the single corner, drawn for it, from A
  EXPECT_EQ(font.Glyph(0xC9)[0], 0x80);  // the double corner from B, not A's stand-in
  EXPECT_EQ(font.Glyph(0x1E)[0], 0x00);  // no real triangle anywhere: A's stand-in
  EXPECT_EQ(font.Glyph(0x41)[0], 0x02);  // absent everywhere: the replacement glyph
  EXPECT_EQ(std::count(font.missing.begin(), font.missing.end(), 0x41), 1);
  EXPECT_EQ(std::count(font.missing.begin(), font.missing.end(), 0x1E), 0);
}

TEST(EmbeddedFonts, DrawEveryCodePageCharacter) {
  struct Case {
    const char* name;
    const Cp437Font& font;
    int height;
  };
  const Case cases[] = {{"8x16", Vga16Font(), 16}, {"8x8", Vga8Font(), 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.font.height, c.height);
    EXPECT_TRUE(c.font.missing.empty()) << "first missing code " << int(c.font.missing.front());
    for (int code = 0; code < 256; ++code) {
      const std::uint8_t* glyph = c.font.Glyph(static_cast<std::uint8_t>(code));
      int lit = 0;
      for (int row = 0; row < c.height; ++row) lit += __builtin_popcount(glyph[row]);
      const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
      EXPECT_EQ(lit == 0, blank) << "code " << code;
    }
    // The full block fills the cell; the lower half block only the bottom half.
    const std::uint8_t* full = c.font.Glyph(0xDB);
    const std::uint8_t* lower = c.font.Glyph(0xDC);
    for (int row = 0; row < c.height; ++row) {
      EXPECT_EQ(full[row], 0xFF) << "row " << row;
      EXPECT_EQ(lower[row], row < c.height / 2 ? 0x00 : 0xFF) << "row " << row;
    }
  }
}

TEST(EmbeddedFonts, NoTwoCharactersShareAGlyph) {
  // A stand-in (a single line for a double one, an arrow for a triangle) shows up as two
  // codes drawn alike; only the blanks 00h, 20h and FFh may look the same.
  for (const Cp437Font* font : {&Vga16Font(), &Vga8Font()}) {
    SCOPED_TRACE(font->height);
    std::map<std::vector<std::uint8_t>, int> seen;
    for (int code = 0; code < 256; ++code) {
      if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
      const std::uint8_t* glyph = font->Glyph(static_cast<std::uint8_t>(code));
      const auto [where, fresh] =
          seen.emplace(std::vector<std::uint8_t>(glyph, glyph + font->height), code);
      EXPECT_TRUE(fresh) << std::hex << "code " << code << " looks like " << where->second;
    }
  }
}

TEST(EmbeddedFonts, TrianglesPointTheirWay) {
  for (const Cp437Font* font : {&Vga16Font(), &Vga8Font()}) {
    SCOPED_TRACE(font->height);
    // Pixels lit in the first and the last lit row, and in the first and last lit column.
    auto rowEnds = [&](std::uint8_t code) {
      std::vector<int> widths;
      for (int row = 0; row < font->height; ++row) {
        if (font->Glyph(code)[row]) widths.push_back(__builtin_popcount(font->Glyph(code)[row]));
      }
      return std::pair{widths.front(), widths.back()};
    };
    auto columnEnds = [&](std::uint8_t code) {
      std::vector<int> heights;
      for (int x = 0; x < 8; ++x) {
        int lit = 0;
        for (int row = 0; row < font->height; ++row) lit += (font->Glyph(code)[row] >> (7 - x)) & 1;
        if (lit) heights.push_back(lit);
      }
      return std::pair{heights.front(), heights.back()};
    };
    // A solid triangle is narrow at its point and wide at its base; an arrow is not.
    EXPECT_GE(rowEnds(0x1E).second, rowEnds(0x1E).first + 4);        // up
    EXPECT_GE(rowEnds(0x1F).first, rowEnds(0x1F).second + 4);        // down
    EXPECT_GE(columnEnds(0x10).first, columnEnds(0x10).second + 4);  // right
    EXPECT_GE(columnEnds(0x11).second, columnEnds(0x11).first + 4);  // left
  }
}

}  // namespace
}  // namespace orvesta::frontend
