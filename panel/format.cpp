#include "panel/format.h"

int formatDecimal(char* text, int value)
{
    if (value == 0) {
        text[0] = '0';
        text[1] = 0;
        return 1;
    }

    // Working on the unsigned magnitude keeps the most negative int exact:
    // its negation does not fit in an int.
    unsigned int magnitude = (unsigned int)value;
    int length = 0;
    if (value < 0) {
        text[0] = '-';
        magnitude = 0u - magnitude;
        length = 1;
    }
    int first = length;
    for (unsigned int rest = magnitude; rest != 0; rest /= 10)
        length++;

    text[length] = 0;
    for (int position = length - 1; position >= first; position--) {
        text[position] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    }
    return length;
}

static char hexDigit(int nibble)
{
    return (char)(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

void formatHexByte(char* text, int value)
{
    text[2] = 0;
    text[1] = hexDigit(value & 0x0F);
    text[0] = hexDigit((value >> 4) & 0x0F);
}
