#pragma once

// The encodings a user's text files come in, and the streams between a file's
// bytes and the program's text: UTF-8 with every line ending in CR LF. Every
// class here works on a file in pieces of any size, read once, so that a
// 2 GB document never needs to be in memory as bytes and as text at once.
//
// The front of the room's encoding parts, each in a header of its own:
//   encoding_facts.h   the encodings, their names, labels and marks
//   text_measure.h     the size of a file's text before it is read
//   encoding_guess.h   the guess at a file's encoding
//   text_decoder.h     reading a file's bytes into text
//   text_encoder.h     writing text as a file's bytes

#include "codec.h"
#include "encoding_facts.h"
#include "encoding_guess.h"
#include "text_decoder.h"
#include "text_encoder.h"
#include "text_measure.h"
