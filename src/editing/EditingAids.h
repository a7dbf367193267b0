#pragma once

#include <QString>

class RichEdit;

// Replace-selection for the menu items: outside undo, and only when it changes something, so
// deleting nothing neither marks the document modified nor drops its undo history. A
// read-only editor is left alone, as its own cut and paste leave it.
void replaceSelectionFromMenu(RichEdit& edit, const QString& s);
