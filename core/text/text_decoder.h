#pragma once

// Reading: a file's bytes into the program's text.

#include "encoding_facts.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Turns a file's bytes, fed in pieces of any size, into the program's text:
// UTF-8 with every line break (CR LF, lone LF, lone CR) made CR LF, a leading
// byte-order mark dropped. Bytes that are not UTF-8 in a UTF-8 file stay in
// the text as they are, so that a save writes them back; a lone surrogate or
// an odd last byte of UTF-16 becomes U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(Encoding encoding);
    TextDecoder(const TextDecoder &other);
    ~TextDecoder();

    // Appends the text of these bytes; a character cut by the end of the
    // piece is completed by the next one.
    void feed(QByteArrayView bytes, QByteArray &out);
    // The end of the file: a character it cut short is read as it is. The
    // last line gets no line end it did not have (see lastLineOpen).
    void finish(QByteArray &out);
    // The file's last line had no line end (false for an empty file).
    bool lastLineOpen() const;
    // The lines ended in more than one way (CR LF, LF, CR).
    bool mixedLineEnds() const;
    // Bytes that were no character in the encoding: in UTF-8 kept as they
    // are, in UTF-16 read as U+FFFD.
    qint64 malformedBytes() const;
    // The kind of line end most lines of the file used: CrLf when it had
    // none, and on a tie CR LF before LF before CR.
    LineEnds lineEnds() const;

private:
    struct State;
    std::unique_ptr<State> m;
};
