#pragma once

// The small helpers that tests share: a literal's bytes, small files written
// whole and read whole, a digest of bytes, the keyboard of offscreen windows.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

// The bytes of a literal as written, UTF-8 in this source.
inline QByteArray u8(const char *s)
{
    return QByteArray(s);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// "<missing>" when the file cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

inline QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The keyboard of the offscreen windows: US first, Russian second, as most
// Linux desktops set it up, whatever the machine running the tests has.
// Before the first window reads it.
inline void UseUsRuKeyboard()
{
    qputenv("XKB_DEFAULT_RULES", "evdev");
    qputenv("XKB_DEFAULT_MODEL", "pc105");
    qputenv("XKB_DEFAULT_LAYOUT", "us,ru");
    qputenv("XKB_DEFAULT_VARIANT", ",");
    qputenv("XKB_DEFAULT_OPTIONS", "");
}
