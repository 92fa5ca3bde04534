/*
 * Defines the two screen images, both built from the same one-byte array.
 */
#include "screen/CrunchedScreen.h"
namespace orvesta::screen {
namespace { const std::uint8_t kEmpty[] = {0x01}; }
const CrunchedScreen MenuScreen{kEmpty};
const CrunchedScreen PlayerScreen{kEmpty};
}
