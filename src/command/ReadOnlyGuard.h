#pragma once

class RichEdit;

// A read-only document is changed by no command either. Every command that would change the
// text editor calls requireWritable before it changes anything at all (clipboard, slots,
// command editor), so a refused command leaves everything as it was and the user is told why.
// Throws PlatformError.
void requireWritable(const RichEdit& textEdit);

// While a file is still loading, the text editor holds only part of it: nothing may read it
// as the document, change it or write it anywhere. Throws PlatformError.
void requireLoaded(const RichEdit& textEdit);

// Switches the text editor's read-only state; the caret still moves and selects by keyboard,
// so commands that read the selection keep working.
void setDocumentReadOnly(RichEdit& textEdit, bool readOnly);
