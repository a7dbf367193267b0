#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// What keeps a text from being saved as CP932, place by place.
struct AuditProblem
{
    qsizetype line = 0;   // logical line, from 1
    qsizetype column = 0; // characters from the line's start, from 1
    char32_t code = 0;    // the character; for a kept byte, the byte
    bool keptByte = false; // an unreadable byte kept from the file that would join its follower
};

// Every character CP932 cannot encode and every kept byte that would read back joined with the
// character behind it, in text order; the first is the one a save stops at. CR LF, LF and a
// lone CR each end a line. Linear in the text.
std::vector<AuditProblem> auditCp932(QStringView text);

// The problems one a line: "line:column", the character, its "U+XXXX" code; a kept byte as
// its "0x.." byte. Characters that show nothing are left out, their code says what they are.
// Past ListedFindings problems only the first are listed, under a line that says how many.
QString auditListing(const std::vector<AuditProblem>& problems);

// The command editor's answer to an audit.
QString auditSummary(qsizetype problems);
