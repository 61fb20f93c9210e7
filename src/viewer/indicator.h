#pragma once
// The position indicator: how far through the text the last shown row is, in percent.

// (currline + totrows - 1) / lines * 100, worked as binary floating point with a 64-bit
// significand (each step rounded to nearest, ties to even), truncated and capped at 100; 100 when
// lines is 0.
int indicator(int currline, int lines, int totrows);
