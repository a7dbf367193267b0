#include "FuzzCheck.h"
#include "platform/IniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(bytes);

    // What is written reads back as the same lines.
    const std::optional<QByteArray> written = ini.toBytes();
    FUZZ_CHECK(written.has_value());
    FUZZ_CHECK(IniFile::fromBytes(*written).lines() == ini.lines());

    // Numbers and flags from whatever the values hold.
    for (const QString& line : ini.lines()) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        ini.readInteger(QStringLiteral("Korvan"), key, 7);
        ini.readBool(QStringLiteral("Korvan"), key, true);
    }

    // A key written amid any content reads back, and survives the file format.
    const QString value = QStringLiteral("値 %1").arg(size);
    ini.writeString(QStringLiteral("Korvan"), QStringLiteral("FuzzKey"), value);
    FUZZ_CHECK(ini.readString(QStringLiteral("Korvan"), QStringLiteral("FuzzKey"), {}) == value);
    const std::optional<QByteArray> again = ini.toBytes();
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(IniFile::fromBytes(*again).readString(QStringLiteral("Korvan"),
                                                     QStringLiteral("FuzzKey"), {}) == value);
    return 0;
}
