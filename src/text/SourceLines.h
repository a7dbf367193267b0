#pragma once

#include <QString>
#include <QStringView>

// A text read a line at a time, from any position where a line begins: a string, or a
// document read where it lies, with no copy of the whole.
class SourceLines
{
public:
    virtual ~SourceLines() = default;

    // In UTF-16 units, each break counted as the source has it.
    virtual qsizetype size() const = 0;

    struct Line
    {
        QStringView text; // with its break (CR LF, LF or CR) unless it is the last line
        qsizetype end = 0; // where the next line begins
    };
    // The line that begins at start (0 <= start < size()). The view lasts until the next call
    // and no longer than the text stays as it is.
    virtual Line lineAt(qsizetype start) const = 0;
};

// The lines of a string, as views into it.
class StringLines final : public SourceLines
{
public:
    explicit StringLines(const QString& text) : m_text(text) {}
    qsizetype size() const override { return m_text.size(); }
    Line lineAt(qsizetype start) const override;
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
