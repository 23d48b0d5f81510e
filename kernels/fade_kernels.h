// fade_kernels.h - the byte loops behind FadeBuffer, one per instruction set.
//
// Each kernel applies one fade step to `count` bytes from `first`:
// a byte whose low five bits are not all zero is lowered by one, any other
// byte becomes 0. Every byte is handled on its own, so the kernels agree for
// any start address and length. Plain C++ without Qt; FadeBuffer
// picks one of them once per process (CpuHasAvx2 in vector_support.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Plain C++; the compiler's baseline vector code.
void FadeBytesPortable(uint8_t* first, std::size_t count);

// 32 bytes per step with AVX2. Only for processors where CpuHasAvx2() holds.
void FadeBytesAvx2(uint8_t* first, std::size_t count);
