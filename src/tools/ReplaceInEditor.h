#pragma once

class QString;
class RichEdit;
struct ReplaceAllResult;

// Puts a replace-all of search by replacement into the editor outside undo, looking exactly
// as replace-selection on each match in turn would, and sets the selection it leaves. Text
// of one character format changes as one edit; the matches of text with several formats are
// replaced one by one, so the text between them keeps its formats.
void applyReplaceAll(RichEdit& edit, const ReplaceAllResult& result, const QString& search,
                     const QString& replacement);
