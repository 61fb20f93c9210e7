#pragma once
// The position indicator: how far through the text the last shown row is, in percent.

// (currline + 22) / lines * 100 (22 being totrows - 1), worked as binary floating point with a
// 64-bit significand (each step rounded to nearest, ties to even), truncated and capped at 100; 100
// when lines is 0.
int indicator(int currline, int lines);
