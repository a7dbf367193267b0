#pragma once

class QTextDocument;

// Qt's plain-text layout gives every line a QTextLayout whenever the width changes or the
// line is shown, and keeps it for good: about 220 bytes a line, 88 MB for a 20 MB document
// after one resize. A line without one is laid out again when it is next needed, exactly as
// after such a width change, so dropping them changes nothing but the memory.

// Frees the layouts of every block outside [keepFirst, keepLast] (block numbers) except
// keepBlock's, and gives the freed memory back to the system. O(blocks).
void releaseBlockLayouts(QTextDocument* document, int keepFirst, int keepLast, int keepBlock);

// How many blocks hold a layout now; for tests and benchmarks.
int blockLayoutCount(const QTextDocument* document);
