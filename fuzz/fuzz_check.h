#pragma once

// A property that does not hold is a crash to libFuzzer: it saves the input
// that broke it and stops. The message shows both sides in hex, so a case can
// be read back from the log even where the input holds control characters.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray shown(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex(' ');
}

inline QByteArray shown(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

// UTF-16 units, four hex digits each.
inline QByteArray shown(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0') + ' ';
    return out.trimmed();
}

[[noreturn]] inline void fail(const char *what, const char *file, int line, const QByteArray &details = {})
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    if (!details.isEmpty())
        std::fprintf(stderr, "%s\n", details.constData());
    std::fflush(stderr);
    std::abort();
}

template <typename A, typename B>
void checkEqual(const A &actual, const B &expected, const char *what, const char *file, int line)
{
    if (actual == expected)
        return;
    fail(what, file, line, "  actual:   " + shown(actual) + "\n  expected: " + shown(expected));
}

} // namespace fuzz

#define FUZZ_CHECK(cond) ((cond) ? void(0) : ::fuzz::fail(#cond, __FILE__, __LINE__))
#define FUZZ_CHECK_EQ(actual, expected) \
    ::fuzz::checkEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
