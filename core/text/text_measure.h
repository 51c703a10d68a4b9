#pragma once

// How long a file's text is before it is read: the size TextDecoder will
// give, so that the editor's buffer is made once, at its size.

#include "encoding_facts.h"

#include <QByteArrayView>

#include <memory>

// The size of the text a file reads as in one encoding, fed the same pieces
// as the TextDecoder that will read it, to size the editor's buffer up front.
class TextMeasure {
public:
    explicit TextMeasure(Encoding encoding);
    TextMeasure(const TextMeasure &other);
    TextMeasure &operator=(const TextMeasure &other);
    ~TextMeasure();

    void feed(QByteArrayView bytes);
    void finish();
    // After finish(): the exact size of TextDecoder's text for the same bytes
    // (without the CR LF the line-by-line format gives an open last line).
    qint64 size() const;

    // For UTF-8: whether every byte so far belongs to a well-formed
    // character (a character cut by the end of the last piece counts as
    // well formed until finish()), and whether any of them was not ASCII.
    bool wellFormed() const;
    bool sawNonAscii() const;

private:
    friend class EncodingSniffer;
    // The sniffer's one pass over a file that may be UTF-8 or an 8-bit code
    // page: a UTF-8 measure that also counts what the bytes would read as in
    // a code page, and, once they are not UTF-8, the code page's measure of
    // the same bytes, to go on with. Which code page may be told only later
    // in the file: until countWideFrom(), on either measure, the bytes that
    // are three bytes of UTF-8 in it are not counted, and wideSoFar brings
    // those before.
    void countAlso();
    void countWideFrom(Encoding codePage, qint64 wideSoFar);
    TextMeasure continuedAsCodePage() const;
    // For UTF-8: the maximal ill-formed runs so far (kept in the text as
    // they are), and, with countAlso() and after finish(), the bytes of
    // well-formed characters past ASCII.
    qint64 invalidRuns() const;
    qint64 wellFormedHighBytes() const;

    struct State;
    std::unique_ptr<State> m;
};
