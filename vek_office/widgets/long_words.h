#pragma once

// Long words in wrapped text. Qt wraps a line only where it may break, and a word longer
// than its box (a hash, a minified line, a long address, a run of "[") would widen the box
// and the page around it; a line breaker that falls back to breaking anywhere also walks
// the rest of such a word for every line, so its time grows with the square of its length.
// Such a word gets a zero-width space every so many characters, where a line may break.

#include <QString>

namespace vek {

// The longest run without a break opportunity that wrapped text keeps as it is.
constexpr qsizetype kLongWord = 20;
// What goes between the pieces of a long word: a zero-width space.
constexpr QChar kWordBreak(0x200B);

// text with a break after every kLongWord characters of a run without white space (never
// inside a surrogate pair or before a combining mark). run carries the length of the run
// that ended the text before, for text that comes in pieces; it is left at the length of
// the run that ends this one.
QString breakLongWords(const QString &text, qsizetype *run = nullptr);

// text without the breaks that breakLongWords put in: what the owner copies.
QString withoutWordBreaks(QString text);

} // namespace vek
