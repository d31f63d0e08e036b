// The panel's number formatting, without the C runtime.
#pragma once

// Writes value in decimal and a NUL; returns the characters before the NUL.
// The buffer must hold a sign, the digits and the NUL (12 for any int).
int formatDecimal(char* text, int value);

// Writes the low byte of value as two upper-case hex digits and a NUL.
void formatHexByte(char* text, int value);
