#pragma once

// The words of a stretch of text that spelling looks at, as byte ranges of
// the text read in place (in the pieces of the editor's buffer). Pure: it
// knows nothing of dictionaries.
//
// A word is a run of letters (any script), with the combining marks that
// belong to its letters, and hyphens or apostrophes that join two letters or
// digits ("кто-нибудь", "don't"). Left out: words of a single letter ("т.е.",
// initials, list marks), words with a digit ("mp3", "2-й"), and whatever
// stands in a run of non-space bytes that reads as a web or e-mail address.
// Punctuation around a word is not part of it ("сдесь," gives "сдесь").
//
// In HTML only the text between tags counts: tags with their attributes,
// comments, declarations, the contents of <script> and <style>, and
// character references (&nbsp;, &#1234;) hold no words.

#include "html_scan.h"

#include <QList>

#include <utility>

struct SpellWordRange {
    qint64 start = 0;
    qint64 end = 0;
    friend bool operator==(const SpellWordRange &, const SpellWordRange &) = default;
};

// The words that start from `from` on and before `to`, in order; a word that
// starts before `to` runs to its end as far as the text reaches. `from`
// should be where no word is cut (a line's start). For HTML the text should
// begin far enough before `from` to tell whether `from` lies inside markup:
// the scan of the markup starts at the text's beginning.
QList<SpellWordRange> SpellWords(const HtmlText &text, qint64 from, qint64 to, bool html);

// How far before the stretch checked the text of an HTML document is read,
// so that the scan of its markup knows whether the stretch starts inside a
// tag, a comment or a script (as far as the marks of style sheets look).
inline constexpr qint64 kSpellHtmlContext = 256 * 1024;
