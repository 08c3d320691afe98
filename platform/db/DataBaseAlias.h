#pragma once

namespace db {

// The alias of the library's database component: every query names it unless told otherwise.
// Aliases are matched without regard to case.
inline constexpr const char* kDataBase = "Data_Base";

}  // namespace db
