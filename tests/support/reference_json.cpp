/*
 * Loads the acoustics standards' reference tables from the JSON file named by OB_REFERENCE_JSON
 * and converts their entries to doubles, mapping the strings "inf" and "-inf" to infinities.
 */
#include "support/reference_json.h"

#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

namespace testsupport {

const Json& referenceTables()
{
    // The static is parsed on the first call only. If that throws, the static stays uninitialised
    // and the next call tries again.
    static const Json tables = [] {
        std::ifstream in(OB_REFERENCE_JSON, std::ios::binary);
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + OB_REFERENCE_JSON);
        return Json::parse(in);
    }();
    return tables;
}

double number(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "inf")
            return std::numeric_limits<double>::infinity();
        if (text == "-inf")
            return -std::numeric_limits<double>::infinity();
    }
    throw std::runtime_error("reference table: not a number: " + value.dump());
}

} // namespace testsupport
