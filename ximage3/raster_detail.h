// raster_detail.h - small helpers the raster sources share, private to the
// raster library. Coordinates and row tables as in raster.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ximage3/raster.h"

namespace raster_detail {

// The part of a palette index, mask or amount that takes part in drawing.
inline uint8_t LowByte(uint32_t value)
{
    return static_cast<uint8_t>(value);
}

// A byte repeated across a 16- or 32-bit word, for stores of several pixels
// at once.
inline uint16_t Repeat16(uint8_t c)
{
    return static_cast<uint16_t>(c * 0x0101u);
}
inline uint32_t Repeat32(uint8_t c)
{
    return c * 0x01010101u;
}

// Stores through memcpy may be unaligned and break no aliasing rule; the
// compiler makes each one a single store.
inline void Store16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, sizeof v);
}
inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

}  // namespace raster_detail
