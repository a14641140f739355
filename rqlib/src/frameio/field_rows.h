// One field of an interlaced packed-RGB frame as a compact image and back: frame rows
// first, first + 2, first + 4, ... (frameHeight / 2 rows, rounded down) and consecutive
// field rows, each width x 3 samples (8-bit, or signed 16-bit).
#pragma once

// 1 when done; 0, nothing copied, for a null buffer, a first row other than 0 or 1, or a
// negative width or height.
int frameRowsToField(int first, const unsigned char* frame, int width, int frameHeight, unsigned char* field);
int frameRowsToField(int first, const short* frame, int width, int frameHeight, short* field);
int fieldToFrameRows(int first, unsigned char* frame, int width, int frameHeight, const unsigned char* field);
int fieldToFrameRows(int first, short* frame, int width, int frameHeight, const short* field);
