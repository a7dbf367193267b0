#pragma once

#include <QByteArrayView>
#include <QString>
#include <map>

// Decodes the 8-bit text of an RTF file, code page by code page.
class RtfDecoder
{
public:
    RtfDecoder() = default;
    RtfDecoder(const RtfDecoder&) = delete;
    RtfDecoder& operator=(const RtfDecoder&) = delete;
    ~RtfDecoder();

    // Byte sequences the code page does not define become U+FFFD; CP932 keeps them as the
    // private-use escapes of the Cp932 codec, so they survive a save.
    // invalidBytes, when given, counts the kept CP932 bytes.
    QString decode(QByteArrayView bytes, int codepage, qsizetype* invalidBytes = nullptr);

    // The Windows code page of a font character set; documentCodepage where the set names none.
    static int codepageForCharset(int charset, int documentCodepage);

private:
    void* converter(int codepage);

    std::map<int, void*> m_converters; // iconv descriptors, nullptr when iconv lacks the page
};
