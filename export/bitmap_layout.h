// The arithmetic of an uncompressed BMP file of a square image.
#pragma once

#include "winapi.h"

#define BITMAP_FILE_HEADER_SIZE 14
#define BITMAP_INFO_HEADER_SIZE 40

// Colour-table entries: 2 to the depth up to 256, none above 8 bits.
int bitmapColorCount(int bits);
// Bytes of one row, padded to a multiple of four.
int bitmapRowBytes(int side, int bits);
int bitmapImageBytes(int side, int bits);
// Where the pixel data begins: both headers and the colour table.
int bitmapPixelOffset(int bits);

// Fills the 14-byte file header, little-endian, for a side x side image.
void fillFileHeader(BYTE* header, int side, int bits);
