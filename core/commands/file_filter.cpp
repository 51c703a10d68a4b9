/*
 * Splits a file dialog's filter string into descriptions with their patterns, and tests a file
 * name against such patterns.
 */
#include "file_filter.h"

#include <QRegularExpression>

QList<FileFilter> ParseFilterString(const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    // "Text|*.txt; *.log|" gives one filter, Text with *.txt and *.log. A last description that
    // has no patterns after it is dropped by the loop.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QList<FileFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';')))
            if (!p.trimmed().isEmpty())
                patterns << p.trimmed();
        filters.append({parts[i], patterns});
    }
    return filters;
}

bool MatchesPatterns(const QString &fileName, const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        // These match at once, so "*.*" also matches a name with no dot, which its wildcard form
        // would not.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
            return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}
