#pragma once
// The DOS colour numbers in use (foreground 0-15, background 0-7).

constexpr int black = 0, blue = 1, cyan = 3, red = 4, lightgray = 7, yellow = 14, white = 15;
