// The page templates, style sheet, script and the vendored chart library, embedded into
// ob_report when it is built (report/CMakeLists.txt), so the program needs no files beside it.
#pragma once

#include <string_view>

// The embedded file of that name ("session.html", "report.js", "echarts.min.js", ...), or an
// empty view.
std::string_view reportAsset(std::string_view name);
