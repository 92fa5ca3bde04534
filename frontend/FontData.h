#pragma once
// The console fonts as the build embedded them (unpacked PSF files, see FontEmbed.cmake).

#include <cstddef>
#include <cstdint>

namespace orvesta::frontend::fontdata {

extern const std::uint8_t kVga16Psf[];  // 8x16 cells, for the 25-row mode
extern const std::size_t kVga16PsfSize;
extern const std::uint8_t kVga8Psf[];  // 8x8 cells, for the 50-row mode
extern const std::size_t kVga8PsfSize;
// The FullGreek cuts of the same fonts: they draw the graphics of the control range, the
// double-line box pieces and the half blocks that the Uni2 cuts only approximate or lack.
extern const std::uint8_t kGreekVga16Psf[];
extern const std::size_t kGreekVga16PsfSize;
extern const std::uint8_t kGreekVga8Psf[];
extern const std::size_t kGreekVga8PsfSize;

}  // namespace orvesta::frontend::fontdata
