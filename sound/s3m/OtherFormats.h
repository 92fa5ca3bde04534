#pragma once
// Module formats other than Scream Tracker 3's, told by their signatures, so a file the reader
// refuses is named for what it is ("a FastTracker 2 module (.xm)") rather than only for what it
// is not: the listener learns that the file is fine and the format is the reason.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvesta::sound::s3m {

// Bytes from the start of a file that hold every signature below (the MOD formats keep theirs
// at offset 1080).
inline constexpr std::size_t kFormatSignatureBytes = 1084;

// "a FastTracker 2 module (.xm)" and the like for a known module format other than S3M, or the
// empty text. `head`: the file's first bytes, up to kFormatSignatureBytes of them.
std::string OtherModuleFormat(std::span<const std::uint8_t> head);

// The reason a file in a known other format is refused, naming it; "not an S3M module" for any
// other file.
std::string NotS3mReason(std::span<const std::uint8_t> head);

}  // namespace orvesta::sound::s3m
