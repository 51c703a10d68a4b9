#pragma once

// Writing: the program's text into a file's bytes.

#include "code_pages.h"
#include "encoding_facts.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

// File bytes for the program's text (UTF-8 with CR LF), fed in pieces that
// start at characters; a CR LF split across two pieces is one line break.
class TextEncoder {
public:
    // references: a character the encoding cannot hold is written as
    // "&#NNNN;" (its decimal code point) instead of stopping. Malformed UTF-8
    // is no character and stops either way.
    explicit TextEncoder(TextFormat format, bool references = false);
    ~TextEncoder();

    // The byte-order mark for Utf8Bom and UTF-16, to start the file with;
    // empty otherwise.
    QByteArray start() const;
    // Appends the bytes; CR LF written as the format's line end, a lone CR or
    // LF as it is. Stops at the first character the encoding cannot hold (or
    // malformed UTF-8, as U+FFFD) and reports where it starts in this piece
    // and the code point; out then holds the bytes before it. UTF-8 holds
    // every character and is written as the text holds it, unchecked: the
    // text is well-formed by construction.
    std::optional<Unencodable> feed(QByteArrayView utf8, QByteArray &out);
    // A CR held back at the end of the last piece, written as it is.
    void finish(QByteArray &out);

private:
    struct State;
    std::unique_ptr<State> m;
};
