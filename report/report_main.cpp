// ob_report: session reports in the browser from the result files that ob_cmd wrote.
#include "platform/console.h"
#include "report/report_writer.h"

int main(int argc, char** argv)
{
    initialiseConsole();
    structReportOptions options;
    if (argc < 2) {
        printReportUsage();
        return 255;
    }
    if (!parseReportOptions(argc, argv, options)) {
        printReportUsage();
        return 255;
    }
    if (options.help) {
        printReportUsage();
        return 0;
    }
    return writeReport(options);
}
