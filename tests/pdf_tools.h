#pragma once

// The tests' reading of a PDF back, through poppler's tools (poppler-utils,
// which scripts/test installs).

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// What poppler's tools answer; empty with the failure told when they cannot run.
inline std::optional<QString> runTool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s is missing: install poppler-utils (scripts/test does)", qPrintable(tool));
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text, page by page, as pdftotext lays it out.
inline std::optional<QStringList> pdfPages(const QString &path)
{
    const std::optional<QString> text =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                              path, QStringLiteral("-")});
    if (!text)
        return std::nullopt;
    QStringList pages = text->split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

