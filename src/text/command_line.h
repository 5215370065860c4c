#pragma once

#include <string>
#include <vector>

/// The program's arguments in UTF-8, without the program's own name. On Windows they are taken
/// from the wide command line, since `argv` holds them in the ANSI code page, where a name
/// such as "Geografía" arrives in Windows-1252 and characters outside it as '?'.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Makes the console show UTF-8 output as such (Windows); nothing elsewhere.
void UseUtf8Console();
