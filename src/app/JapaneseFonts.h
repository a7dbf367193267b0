#pragma once

// The design font "ＭＳ Ｐゴシック" does not exist on Linux: its name leads to the Japanese gothic
// fonts Debian ships, and it becomes the application's font, so tool windows and dialogs
// render Japanese with a Japanese font too (not Chinese glyph shapes, not boxes).
void useJapaneseFonts();
