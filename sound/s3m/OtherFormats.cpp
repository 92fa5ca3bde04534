#include "sound/s3m/OtherFormats.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvesta::sound::s3m {
namespace {

bool Matches(std::span<const std::uint8_t> head, std::size_t at, std::string_view text) {
  return at <= head.size() && text.size() <= head.size() - at &&
         std::equal(text.begin(), text.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

bool IsDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

struct Signature {
  std::size_t offset;
  std::string_view text;
  std::string_view format;
};

// Signatures that are whole words: a text file or a sound file does not start with them.
constexpr std::array kSignatures{
    Signature{0, "Extended Module: ", "a FastTracker 2 module (.xm)"},
    Signature{0, "IMPM", "an Impulse Tracker module (.it)"},
    Signature{0, "MTM", "a MultiTracker module (.mtm)"},
    Signature{0, "MO3", "a compressed MO3 module (.mo3)"},
    Signature{0, "MMD0", "an OctaMED module (.med)"},
    Signature{0, "MMD1", "an OctaMED module (.med)"},
    Signature{0, "MMD2", "an OctaMED module (.med)"},
    Signature{0, "MMD3", "an OctaMED module (.med)"},
    Signature{0, "OKTASONG", "an Oktalyzer module (.okt)"},
    Signature{0, "FAR\xFE", "a Farandole Composer module (.far)"},
    Signature{0, "MAS_UTrack_V00", "an UltraTracker module (.ult)"},
    Signature{0, "DDMF", "an X-Tracker module (.dmf)"},
    Signature{0, "PSM\xFE", "a Protracker Studio module (.psm)"},
    Signature{0x2C, "PTMF", "a PolyTracker module (.ptm)"},
};

// ProTracker's "M.K." and the tags of its relatives, at offset 1080 after 31 sample headers
// and the order list.
bool IsAmigaModule(std::span<const std::uint8_t> head) {
  constexpr std::size_t kTag = 1080;
  constexpr std::array kTags{"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8",
                             "OCTA", "CD81", "OKTA", "TDZ4", "EXO4"};
  if (std::any_of(kTags.begin(), kTags.end(),
                  [&](const char* tag) { return Matches(head, kTag, tag); })) {
    return true;
  }
  if (head.size() < kTag + 4) return false;
  const std::uint8_t* tag = head.data() + kTag;
  // "6CHN", "8CHN": one digit of channels; "16CH", "32CN": two.
  if (IsDigit(tag[0]) && Matches(head, kTag + 1, "CHN")) return true;
  return IsDigit(tag[0]) && IsDigit(tag[1]) &&
         (Matches(head, kTag + 2, "CH") || Matches(head, kTag + 2, "CN"));
}

// Scream Tracker 2 marks its songs with the tracker's name and a file type of 2 (a song, not a
// sample bank); other tools that wrote the format put their own name there.
bool IsScreamTracker2Module(std::span<const std::uint8_t> head) {
  constexpr std::size_t kTracker = 20;
  constexpr std::size_t kFileType = 29;
  if (head.size() <= kFileType || head[kFileType] != 2) return false;
  constexpr std::array kTrackers{"!Scream!", "BMOD2STM", "WUZAMOD!", "SWavePro"};
  return std::any_of(kTrackers.begin(), kTrackers.end(),
                     [&](const char* name) { return Matches(head, kTracker, name); });
}

// Composer 669's two-letter mark is short enough to start other files, so the counts after the
// song message have to be in range too.
bool Is669Module(std::span<const std::uint8_t> head) {
  constexpr std::size_t kSampleCount = 0x6E;
  constexpr std::size_t kPatternCount = 0x6F;
  constexpr std::size_t kHeaderEnd = 0x1F1;
  if (!Matches(head, 0, "if") && !Matches(head, 0, "JN")) return false;
  if (head.size() < kHeaderEnd) return false;
  return head[kSampleCount] <= 64 && head[kPatternCount] >= 1 && head[kPatternCount] <= 128;
}

}  // namespace

std::string OtherModuleFormat(std::span<const std::uint8_t> head) {
  for (const Signature& signature : kSignatures) {
    if (Matches(head, signature.offset, signature.text)) return std::string(signature.format);
  }
  if (IsScreamTracker2Module(head)) return "a Scream Tracker 2 module (.stm)";
  if (IsAmigaModule(head)) return "a ProTracker module (.mod)";
  if (Is669Module(head)) return "a Composer 669 module (.669)";
  return {};
}

std::string NotS3mReason(std::span<const std::uint8_t> head) {
  const std::string format = OtherModuleFormat(head);
  if (format.empty()) return "not an S3M module";
  return format + ": Orvesta plays Scream Tracker 3 modules only";
}

}  // namespace orvesta::sound::s3m
