#include "text/JisX0213.h"

#include <iconv.h>

QString jisX0213Character(int plane, int row, int cell)
{
    if (plane < 1 || plane > 2 || row < 1 || row > 94 || cell < 1 || cell > 94)
        return QString();
    // EUC: plane 1 row r cell c is 0xA0+r 0xA0+c; plane 2 goes behind SS3 (0x8F).
    char in[3];
    size_t inLength = 0;
    if (plane == 2)
        in[inLength++] = char(0x8F);
    in[inLength++] = char(0xA0 + row);
    in[inLength++] = char(0xA0 + cell);
    const iconv_t cd = iconv_open("UTF-8", "EUC-JISX0213");
    if (cd == iconv_t(-1))
        return QString();
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    const size_t done = iconv(cd, &inPtr, &inLength, &outPtr, &outLeft);
    // A combining pair is held back until the end of the input: flush it.
    if (done != size_t(-1))
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == size_t(-1) || inLength != 0)
        return QString();
    const QString c = QString::fromUtf8(out, outPtr - out);
    // Unassigned codes come back as nothing or as the replacement character.
    return c.contains(QChar::ReplacementCharacter) ? QString() : c;
}
