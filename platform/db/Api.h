#pragma once

// Symbols are hidden by default; only what carries DB_API is visible outside the engine library,
// so the host and the plug-in share one copy of every engine type and exception.
#if defined(_WIN32)
#if defined(NORVA_DB_BUILD)
#define DB_API __declspec(dllexport)
#else
#define DB_API __declspec(dllimport)
#endif
#else
#define DB_API __attribute__((visibility("default")))
#endif
