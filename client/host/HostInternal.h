#pragma once
// Shared inside client/host: warnings go to the host client when the program has one.

void WarnThroughClient(const char* format, ...) __attribute__((format(printf, 1, 2)));
