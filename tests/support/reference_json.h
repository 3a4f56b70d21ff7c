// The reference tables of the acoustics standards (tests/reference/iec-tables.json), for the
// level-meter tests.
#pragma once

#include <nlohmann/json.hpp>

namespace testsupport {

using Json = nlohmann::json;

// The reference tables, read and parsed once; throws std::runtime_error when the file is
// missing or malformed.
const Json& referenceTables();

// A number of the tables. Open limits are the strings "inf" and "-inf" (JSON has no infinity).
double number(const Json& value);

} // namespace testsupport
