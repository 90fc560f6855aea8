// The two arguments that ask about the program itself, --help and --version,
// and what they print.
#ifndef TARVELD_HELP_H
#define TARVELD_HELP_H

#include <cstdio>

// What a command line asks for before any drawing is named.
enum class program_question { none, help, version };

// help or version when the only argument is exactly "--help" or
// "--version"; none otherwise (with more arguments, in another case, or
// shortened, the word is a drawing's name as it always was).
program_question asked_about_program(int argc, char** argv);

// Writes the help text (the options, the formats, the exit statuses and
// where to read more) to out, with plain line feeds.
void print_help(std::FILE* out);

// Writes "tarveld VERSION" and a line feed to out.
void print_version(std::FILE* out);

#endif  // TARVELD_HELP_H
