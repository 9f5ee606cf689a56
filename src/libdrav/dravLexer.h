// The reader's lexical layer, shared by the record reader and its tests; not
// exported.
#pragma once

#include <cstdio>
#include <string>

namespace dravLex {

// The open file (null when none) and the line ends consumed since it opened.
extern std::FILE* fp;
extern int line_count;
// After get_token returned 0: whether an upper-case word that is no keyword
// stopped it (its consumed letters in unknownWord) rather than the end.
extern bool unknownWord;
extern std::string unknownText;

void skipSpace();
int get_token();
int getInt(int* value);
// Writes at most DRAV_NAME_CAPACITY bytes into name.
int Qstring(char* name);
// Consumes up to and including the next blank or NUL byte, or line end.
void skipWord();
// The printed name of a record code ("" for codes without one).
const char* codeName(int code);

}  // namespace dravLex
