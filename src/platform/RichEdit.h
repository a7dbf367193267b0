#pragma once

#include "text/DocumentLines.h"
#include "text/LineBreaker.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// The editor control the rest of the program works with.
//
// Positions and lengths are editor positions: every character counts 1 and every line break
// counts 2 (CR LF), so text() indexes are editor positions. A position that falls between the
// CR and the LF of a break counts as after the break (the start of the next line).
//
// "Outside undo" operations (replaceSelection, clear, addLine, setText) clear the undo history,
// so undo can never bring their text back nor land at a wrong position.
class RichEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);

    // The text with CR LF line breaks; cached until the next change.
    const QString& text() const;
    qsizetype length() const;
    // The document's lines read where they lie (document positions, breaks as LF).
    std::shared_ptr<DocumentLines> documentLines() const
    {
        return std::make_shared<DocumentLines>(document());
    }
    // Replaces the whole text (CR LF, LF or CR breaks), clears undo and the modified flag.
    void setText(const QString& text);
    // Empties the editor and clears the modified flag.
    void clearText();
    // Adds s as a new last line, followed by a line break.
    void addLine(const QString& s);

    // First occurrence of s starting at or after from; -1 when none.
    qsizetype find(const QString& s, qsizetype from) const;
    // Text between two positions, whichever is smaller being the start.
    QString textBetween(qsizetype a, qsizetype b) const;

    qsizetype selStart() const;
    // Where the caret stands: the moving end of the selection.
    qsizetype caretPosition() const;
    qsizetype selLength() const;
    QString selectedText() const;
    // Selects length characters from start (the caret ends at the far end).
    void setSelection(qsizetype start, qsizetype length);
    void setCaret(qsizetype position) { setSelection(position, 0); }
    void selectAllText();
    // Replaces the selection outside undo; the caret ends behind the inserted text.
    void replaceSelection(const QString& s);
    // Replaces length document characters at each of documentPositions, in the order given,
    // outside undo and as one edit; each position already counts the replacements made before
    // it. Marks the text modified.
    void replaceEach(const QList<qsizetype>& documentPositions, qsizetype length,
                     const QString& replacement);
    // Whether the lines holding the editor positions from..to use one character format and
    // one line format: then one insertion gives all of them the format each piece would get.
    bool hasOneFormat(qsizetype from, qsizetype to) const;
    // True when the text is empty or ends with a line break.
    bool endsWithLineBreak() const;
    // Changes until endEditBlock reach the view as one: laid out and painted once.
    void beginEditBlock();
    void endEditBlock();

    // The clipboard as plain text only (TextEntry); cut and paste go through the control's own
    // cursor, so they stay undoable. Text coming in takes the form reading CP932 gives.
    void copyPlain();
    void cutPlain();
    void pastePlain();

    // The line list: display lines when word wrap is on; a last empty line is not counted.
    int lineCount() const;
    // lineCount() as the view's document layout gives it; lays out every block and keeps the
    // layouts, so it is slower and takes more memory.
    int layoutLineCount() const;
    // The same without word wrap: lines as separated by line breaks.
    int logicalLineCount() const;
    QStringList lines() const;
    // The line list of text lines first .. first+count-1 only (with word wrap, their display
    // lines), for a reader that goes through a long document a stretch at a time.
    QStringList lines(int first, int count) const;

    // Rewrites the selected text through convert as one step that undo takes back. Each run
    // of one character format is converted on its own and keeps its format. The selection
    // then covers the new text. False, and nothing done, when convert changes nothing.
    bool rewriteSelection(const std::function<QString(QStringView)>& convert);

    // The user's word wrap. A line longer than kLongLine is shown wrapped even when it is off
    // (laying such a line out unwrapped takes seconds per key); the line list and everything
    // else still follow this setting.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    static constexpr int kLongLine = 10000;
    // True when such a line makes the view wrap although wordWrap() is off.
    bool isWrapForced() const { return !m_wordWrap && !m_longLines.isEmpty(); }
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    bool isModified() const;
    void setModified(bool modified);

    // Conversions between editor positions and QTextDocument positions, O(log n).
    int toDocumentPosition(qsizetype position) const;
    qsizetype toEditorPosition(int documentPosition) const;

    // Loading a file in steps. Meanwhile the control is read-only to the user and to every
    // caller that checks isLoading; its text, undo and modified flag stay as they were until
    // the first appendLoaded replaces the text. The read-only state is given back at the end.
    void beginLoading();
    // Appends text ("\n" breaks) outside undo; the first call replaces the whole text and puts
    // the caret at the start, as setText does.
    void appendLoaded(const QString& text);
    // complete: undo cleared and the modified flag cleared, as after setText. Otherwise the
    // text is left as the steps made it.
    void endLoading(bool complete);
    bool isLoading() const { return m_loading; }
    // Read-only to the user, while the caret still moves and selects by keyboard. During a
    // load it takes effect when the load ends.
    void setLocked(bool locked);
    // True once the load has replaced the text.
    bool loadReplacedText() const { return m_loadStarted; }

    // Frees the layouts Qt keeps for lines off screen (see BlockLayouts.h). Happens by itself a
    // moment after a width, wrap or font change, or after scrolling far.
    void releaseLayouts();

    // Scrolls to the start of the text, the caret staying where it is; the second does so
    // once the key being handled now is through (which scrolls to the caret).
    void showStart();
    void showStartAfterKey() { m_showStartAfterKey = true; }

    // True while an input method shows uncommitted (preedit) text at the caret.
    bool isComposing() const;

    // The breaker that gives the display lines of a document in one format, once one was
    // needed; for benchmarks, which read how many lines it took and refused.
    const LineBreaker* lineBreaker() const { return m_breaker.get(); }

    // Key-down hook: return true to consume the key; not called while composing, so a key
    // that reaches the control then (Enter confirming a composition) stays the input
    // method's.
    std::function<bool(QKeyEvent*)> onKeyDown;
    // Mouse-press hook, called before the control handles the press.
    std::function<void(QMouseEvent*)> onMouseDown;
    // Drop hook: set, it takes the local files of a drop (in the order given) instead of
    // their names going in as text; any other drop goes in as text.
    std::function<void(const QStringList&)> onFilesDropped;

    // While on, every change of the text is sent as edited, except those of a file loading in
    // steps (the load ends with the file's text, or with the text as it was).
    void setReportsEdits(bool on);

Q_SIGNALS:
    // isWrapForced() may have changed; also sent when a load ends.
    void wrapForcedChanged();
    // The removed characters from position on were replaced by inserted ("\r\n" breaks), in
    // editor positions of the text before the change.
    void edited(qsizetype position, qsizetype removed, const QString& inserted);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <typename F> void withoutUndo(F&& edit)
    {
        QTextDocument* doc = document();
        doc->setUndoRedoEnabled(false);
        edit();
        doc->setUndoRedoEnabled(true);
        invalidate();
    }
    void invalidate() { m_cacheValid = false; }
    // The local files of a drop that onFilesDropped takes; empty when it takes none.
    QStringList droppedFiles(const QMimeData* source) const;
    void trackLongLines(int position, int added);
    // Display lines under word wrap, each line's count remembered (DisplayLines.cpp).
    int wrappedLineCount() const;
    void forgetLineCounts(int position, int added);
    int lineStamp() const;
    // The breaker for the font of the document's one character format, or null when the
    // view's text options are ones it does not take.
    LineBreaker* breakerFor(const QTextBlock& sample) const;
    // Whether the document has only ever had one character and one block format.
    bool hasOnlyOneFormat() const;
    // f gets each line that counts, with where its display lines start as the view breaks
    // them under word wrap. Only text lines first .. first+count-1 when count is not negative.
    void forEachWrappedLine(
        const std::function<void(const QTextBlock&, const std::vector<int>&)>& f, int first = 0,
        int count = -1) const;
    void applyWrap();
    void handleKey(QKeyEvent* event);
    void reportEdit(int position, int removed, int added);
    // The text between two QTextDocument positions, read from the document (not the cached
    // text, which an edit in progress has left behind), breaks as CR LF.
    QString documentText(int from, int to) const;
    void releaseLayoutsSoon() { m_releaseLayouts.start(); }

    mutable QString m_text;
    mutable bool m_cacheValid = false;
    bool m_wordWrap = false;
    bool m_wrapForced = false;
    // One cursor at the start of each line longer than kLongLine; cursors follow the edits.
    QList<QTextCursor> m_longLines;
    bool m_loading = false;
    bool m_loadStarted = false;
    bool m_readOnlyBeforeLoad = false;
    Qt::TextInteractionFlags m_flagsBeforeLoad;
    QTimer m_releaseLayouts;
    int m_scrolledLines = 0;
    QTextCursor m_editBlock;
    mutable qreal m_breakWidth = 0;
    mutable QString m_lineKey;
    mutable int m_lineStamp = 0;
    mutable std::unique_ptr<LineBreaker> m_breaker;
    mutable QString m_breakerFont;
    int m_lastScroll = 0;
    bool m_reportsEdits = false;
    bool m_showStartAfterKey = false;
    qsizetype m_reportedLength = 0; // the length the last report left
};
