#pragma once
// The sound the player makes, as every device, file and test receives it.

namespace orvesta::sound {

inline constexpr int kSampleRate = 44100;
inline constexpr int kOutputChannels = 2;  // signed 16-bit stereo, left first

}  // namespace orvesta::sound
