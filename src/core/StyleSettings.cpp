#include "core/StyleSettings.h"

#include "platform/IniFile.h"

#include <QRegularExpression>

StyleRules styleRulesFrom(const IniFile& ini)
{
    StyleRules rules;
    for (int r = 0; r < StyleRuleCount; ++r) {
        const std::optional<QString> value = ini.value(StyleSection, styleRuleKey(StyleRule(r)));
        if (!value)
            continue;
        const QString v = value->trimmed().toLower();
        bool isNumber = false;
        // toInt also returns 0 for text that is no number, so without isNumber a value such as yes
        // would switch the rule off. Comparing the number lets 00 count as 0.
        const int number = v.toInt(&isNumber);
        if ((isNumber && number == 0) || v == QLatin1String("false") || v == QLatin1String("off") ||
            v == QLatin1String("no"))
            rules.on[std::size_t(r)] = false;
    }
    return rules;
}

std::vector<VariantPair> parseVariantPairs(QStringView text)
{
    static const QRegularExpression separators(QStringLiteral("[\\t \\x{3000}/／,，]+"));
    std::vector<VariantPair> pairs;
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.toString().split(separators, Qt::SkipEmptyParts);
        if (parts.size() == 2 && parts[0] != parts[1])
            pairs.push_back({parts[0], parts[1]});
    }
    return pairs;
}
