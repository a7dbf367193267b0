#pragma once

#include <QString>
#include <optional>

struct EditorContext;

// New, save, save as and the save offered by exit, on the document of context. Each throws
// PlatformError when a write fails; the caller shows the new caption afterwards.
//
// FileName takes a chosen path only after the file is written: a timer tick while a question
// waits would otherwise write to a file the user may still decline, and a failed write must
// not give the document a name it was never saved under.

void newDocument(EditorContext& context);
// Save and save as: true when the title changes: the document took a new name, or it was
// read from another encoding and is CP932 now.
bool saveDocument(EditorContext& context);
bool saveDocumentAs(EditorContext& context);
// The save that exit offers for a modified document, and what exit then does: stay (the user
// turned back), close, or close letting go of the changes the user chose not to save.
enum class ExitStep { Stay, Close, Discard };
ExitStep saveBeforeExit(EditorContext& context);

// Writes the document under a name the user chooses, confirming an overwrite; the name, or
// nullopt when the user declined. The save dialog remembers the name for the run.
std::optional<QString> saveUnderChosenName(EditorContext& context);
