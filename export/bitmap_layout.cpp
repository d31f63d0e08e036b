#include "export/bitmap_layout.h"

int bitmapColorCount(int bits)
{
    return bits <= 8 ? 1 << bits : 0;
}

int bitmapRowBytes(int side, int bits)
{
    return (side * bits + 31) / 32 * 4;
}

int bitmapImageBytes(int side, int bits)
{
    return bitmapRowBytes(side, bits) * side;
}

int bitmapPixelOffset(int bits)
{
    return BITMAP_FILE_HEADER_SIZE + BITMAP_INFO_HEADER_SIZE + 4 * bitmapColorCount(bits);
}

// Written byte by byte: the file's layout does not depend on how this
// compiler packs a structure or orders its bytes.
static void putWord(BYTE* at, DWORD value)
{
    at[0] = (BYTE)value;
    at[1] = (BYTE)(value >> 8);
}

static void putDword(BYTE* at, DWORD value)
{
    putWord(at, value);
    putWord(at + 2, value >> 16);
}

void fillFileHeader(BYTE* header, int side, int bits)
{
    DWORD offset = (DWORD)bitmapPixelOffset(bits);
    header[0] = 'B';
    header[1] = 'M';
    putDword(header + 2, offset + (DWORD)bitmapImageBytes(side, bits));
    putWord(header + 6, 0);
    putWord(header + 8, 0);
    putDword(header + 10, offset);
}
