#pragma once

// The partner of the HTML tag whose name holds the caret: the end tag of a
// start tag, or the start tag of an end tag, skipping the elements of the
// same name nested between them. Names compare in either case; nothing in a
// comment, a declaration or the contents of <script> or <style> counts.
// The search reads a bounded stretch of text either side of the caret, so
// that a huge document never keeps the caret waiting.

#include "text_pieces.h"

#include <QByteArrayView>
#include <QList>

#include <utility>

// A tag: from its '<' to just after its '>', and where its name lies.
struct TagSpan {
    qint64 start = -1;
    qint64 end = -1;
    qint64 nameStart = -1;
    qint64 nameEnd = -1;
    bool closing = false;

    friend bool operator==(const TagSpan &, const TagSpan &) = default;
};

enum class TagPairing {
    None,     // the caret is in no tag's name, or the partner may lie beyond the stretch read
    Paired,   // the tag and its partner
    Single,   // a tag that has no partner by its nature: <br/>, or <br>, <img ...>
    Unpaired, // a start tag never ended, or an end tag never started
};

struct TagMatch {
    TagPairing pairing = TagPairing::None;
    TagSpan tag;     // all but None
    TagSpan partner; // Paired only

    friend bool operator==(const TagMatch &, const TagMatch &) = default;
};

// How far either side of the caret the search reads.
inline constexpr qint64 kTagSearchReach = qint64(4) << 20;

// The stretch of text to read for a search at caret: from..to.
std::pair<qint64, qint64> TagSearchWindow(qint64 caret, qint64 textLength, qint64 reach = kTagSearchReach);

// The tag whose name holds the caret (at its first byte, inside, or just
// after its last) and its partner. pieces: the text from byte `from` on, as
// read in place, split anywhere; textLength: the whole text's, which tells
// whether the pieces reach its start and its end. A partner missing from a
// stretch that does not reach the text's start (for an end tag) or end (for
// a start tag) is not known to be missing: None.
TagMatch MatchTag(const TextPieces &pieces, qint64 from, qint64 textLength, qint64 caret);
