// Fuzzers write each input to a file in a private temporary directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The private directory, created on first use and removed at exit.
const std::string& FuzzDirectory();
// Makes the private directory the working directory, for code that looks
// for files relative to it. libFuzzer then needs absolute corpus paths (as
// scripts/test.sh gives them).
void EnterFuzzDirectory();
// Writes the bytes to name in the private directory and returns its path.
std::string WriteInput(const char* name, const uint8_t* data, size_t size);
